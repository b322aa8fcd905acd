// Starts a window program as a Windows user would and reports what it showed, into a file
// (UTF-8), for messages_test.sh:
//   launch_probe box REPORT PROGRAM [ARGS...]
//     as Explorer or a shortcut starts it: no console, no standard handles. Waits for its
//     message box, reports the box's title, button and text, closes it with its button.
//   launch_probe console REPORT PROGRAM [ARGS...]
//     from a console of its own on which a shell's prompt stands, with no standard handles
//     given, as cmd and PowerShell start a window program. Reports the console's lines.
// Both end the report with "exit N", the program's exit status.

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring ItemText(HWND window, int item) {
    wchar_t text[8192] = {};
    GetDlgItemTextW(window, item, text, 8192);
    return text;
}

std::wstring Quoted(const wchar_t* argument) {
    std::wstring quoted = L"\"";
    for (const wchar_t* c = argument; *c != L'\0'; ++c) {
        if (*c == L'"')
            quoted += L'\\';
        quoted += *c;
    }
    return quoted + L"\"";
}

// Started with no standard handles and no console of its own.
PROCESS_INFORMATION Start(int argc, wchar_t** argv) {
    std::wstring command = Quoted(argv[3]);
    for (int i = 4; i < argc; ++i)
        command += L" " + Quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        ExitProcess(3);
    return process;
}

struct Search {
    DWORD pid;
    HWND found;
};

// The dialog-class window of that process: a message box.
HWND FindBox(DWORD pid) {
    Search search{pid, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner != s->pid || !IsWindowVisible(window) || std::wstring(name) != L"#32770")
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string BoxReport(const PROCESS_INFORMATION& process) {
    for (int tries = 0; tries < 600; ++tries) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            return "no box\n";
        if (const HWND box = FindBox(process.dwProcessId)) {
            wchar_t title[256] = {};
            GetWindowTextW(box, title, 256);
            // The box's text is its static control 0xFFFF; its one button is IDOK.
            const std::string report = "title " + Utf8(title) + "\nbutton " +
                                       Utf8(ItemText(box, IDOK)) + "\ntext\n" +
                                       Utf8(ItemText(box, 0xFFFF)) + "\n";
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return report;
        }
        Sleep(100);
    }
    return "no box within 60 s\n";
}

std::string ConsoleLines(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    std::string lines;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), info.dwSize.X, COORD{0, y}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        lines += Utf8(line) + "\n";
    }
    return lines;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4)
        return 2;
    const std::wstring mode = argv[1];
    FreeConsole();
    std::string report;
    PROCESS_INFORMATION process{};
    if (mode == L"box") {
        process = Start(argc, argv);
        report = BoxReport(process);
    } else if (mode == L"console") {
        if (!AllocConsole())
            return 4;
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        const std::wstring prompt = L"C:\\run>";
        DWORD written = 0;
        WriteConsoleW(console, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
        process = Start(argc, argv);
        WaitForSingleObject(process.hProcess, 60000);
        report = ConsoleLines(console);
    } else {
        return 2;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    report += "exit " + std::to_string(status) + "\n";
    const HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
