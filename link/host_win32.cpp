#include "host.h"
#include "wide_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sys/stat.h>
#include <windows.h>

#include <shellapi.h>

int OpenAppendFile(const std::string& path) {
    return _wopen(WideText(path).c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

std::FILE* OpenReadFile(const std::string& path) {
    std::FILE* stream = _wfopen(WideText(path).c_str(), L"rb");
    if (stream == nullptr)
        return nullptr;
    struct _stat64 status {};
    if (_fstat64(_fileno(stream), &status) != 0 || (status.st_mode & _S_IFREG) == 0) {
        std::fclose(stream);
        errno = kNotARegularFile;
        return nullptr;
    }
    return stream;
}

std::FILE* CreateNewFile(const std::string& path) {
    const int file =
        _wopen(WideText(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (file < 0)
        return nullptr;
    std::FILE* stream = _fdopen(file, "wb");
    if (stream == nullptr)
        _close(file);
    return stream;
}

bool SyncFile(std::FILE* file) {
    return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

bool RemoveFile(const std::string& path) {
    return _wunlink(WideText(path).c_str()) == 0;
}

LocalTime ToLocalTime(std::time_t time) {
    LocalTime local;
    localtime_s(&local.fields, &time);
    // _mkgmtime reads the local fields as if they were UTC, so the difference is the offset: two
    // hours east, 12:00 UTC has the fields 14:00 and gives 7200. It may adjust its argument, hence
    // the copy.
    std::tm copy = local.fields;
    local.utcOffset = static_cast<long>(_mkgmtime(&copy) - time);
    return local;
}

std::string ProgramName() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that does not fit returns MAX_PATH, and a failure 0; both give an empty name.
    std::wstring name(path, length < MAX_PATH ? length : 0);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
    name.erase(0, name.find_last_of(L"\\/") + 1);
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0)
        name.resize(name.size() - 4);
    return Utf8Text(name);
}

namespace {

UINT g_consoleCodePage = 0; // the console's own, given back at exit

} // namespace

void PrepareStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
    // The code page belongs to the console window, which outlives us.
    g_consoleCodePage = GetConsoleOutputCP();
    // 0 means that no code page could be read, so there is none to give back later.
    if (g_consoleCodePage == 0 || g_consoleCodePage == CP_UTF8)
        return;
    SetConsoleOutputCP(CP_UTF8);
    // atexit takes a plain function without arguments, which is why the old code page is a global
    // and not a capture.
    std::atexit([] { SetConsoleOutputCP(g_consoleCodePage); });
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    // The array and its strings are one block, freed by LocalFree, so each argument is copied out
    // before `wide` goes.
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8Text(wide.get()[i]));
    return arguments;
}

int LastSystemError() {
    return static_cast<int>(GetLastError());
}

std::string SystemErrorText(int error) {
    wchar_t* text = nullptr;
    // Language 0: the user's display language, else English where a text has no translation.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text != nullptr ? text : L"", length);
    LocalFree(text);
    // The system ends its words with a full stop ("." or "。") and a line break.
    while (!words.empty() && std::wcschr(L"\r\n .\u3002", words.back()) != nullptr)
        words.pop_back();
    // The number beside the words, by which the error is found whatever the language.
    const std::string number = std::to_string(static_cast<unsigned long>(error));
    return words.empty() ? "error " + number : Utf8Text(words) + " (" + number + ")";
}
