#include "app/program_output.h"

#include "app/application_title.h"
#include "link/host.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <windows.h>

namespace {

const wchar_t* Wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// A console takes the text as it is; a file or a pipe gets UTF-8, as zarqctl writes it.
bool Write(HANDLE handle, const QString& text) {
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        for (qsizetype done = 0; done < text.size();) {
            const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(text.size() - done, 8192));
            DWORD count = 0;
            if (!WriteConsoleW(handle, Wide(text) + done, chunk, &count, nullptr) || count == 0)
                return false;
            done += count;
        }
        return true;
    }
    const QByteArray bytes = text.toUtf8();
    for (qsizetype done = 0; done < bytes.size();) {
        DWORD count = 0;
        if (!WriteFile(handle, bytes.constData() + done, static_cast<DWORD>(bytes.size() - done),
                       &count, nullptr) ||
            count == 0)
            return false;
        done += count;
    }
    return true;
}

// The standard handle the program was given, when it was given one: a file or a pipe it was
// redirected to, NUL, a console. Started from Explorer or a shortcut it has none.
HANDLE GivenHandle(OutputKind kind) {
    const HANDLE handle =
        GetStdHandle(kind == OutputKind::Information ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR ? handle
                                                                                  : nullptr;
}

// A character device that is no console of this process: the handle of a console it is not
// attached to, which takes no writes, or a device such as NUL, which does.
bool ForeignCharacterDevice(HANDLE handle) {
    DWORD mode = 0;
    return GetFileType(handle) == FILE_TYPE_CHAR && !GetConsoleMode(handle, &mode);
}

// The console of the program that started this one (cmd, PowerShell), attached at first use;
// nullptr when that program has none. (Wine attaches a window program to it at its start.)
HANDLE ParentConsole() {
    static const HANDLE console = []() -> HANDLE {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
            return nullptr;
        const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        if (output != INVALID_HANDLE_VALUE)
            return output;
        FreeConsole();
        return nullptr;
    }();
    return console;
}

// A shell does not wait for a window program: cmd and PowerShell have shown their next
// prompt by now, and the text starts on a line of its own below it. A shell that waits (a
// batch file, cmd /c, start /wait) left the cursor at the start of a line.
QString OnItsOwnLine(HANDLE console, const QString& text) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info) && info.dwCursorPosition.X != 0)
        return QStringLiteral("\n") + text;
    return text;
}

// The text as the box shows it. The console's lines are broken for 80 columns of a fixed
// font; the box wraps in its own font and width, so a paragraph becomes one line again: a
// line indented deeper than an entry ("  --log <FILE>", "  ORVANTIS_PORT_DIR"), or one at
// the margin that goes on in lower case or with an option, continues the line before. An
// entry's name and its description, which the console sets in columns, are joined by ": ".
QString BoxText(const QString& text) {
    static const QRegularExpression column(QStringLiteral("^  (\\S.*?)  +(\\S)"));
    QStringList lines;
    bool continuable = false;
    for (const QString& line : text.trimmed().split(u'\n')) {
        const QString words = line.trimmed();
        const qsizetype indent = words.isEmpty() ? 0 : line.indexOf(words.front());
        const bool goesOn =
            !words.isEmpty() &&
            (indent > 2 || (indent == 0 && (words.front().isLower() ||
                                            words.startsWith(QStringLiteral("--")))));
        if (continuable && goesOn) {
            lines.last() += u' ' + words;
            continue;
        }
        QString shown = line;
        lines.append(shown.replace(column, QStringLiteral("\\1: \\2")).trimmed());
        continuable = !words.isEmpty();
    }
    return lines.join(u'\n');
}

// The box's button in the window's language, where Windows has that language.
bool ShowBox(OutputKind kind, const QString& text, UiLanguage language) {
    const WORD buttonLanguage = language == UiLanguage::Chinese
                                    ? MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                                    : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const UINT style = MB_OK | MB_SETFOREGROUND |
                       (kind == OutputKind::Information ? MB_ICONINFORMATION : MB_ICONERROR);
    const QString title = QString::fromUtf8(kApplicationTitle);
    return MessageBoxExW(nullptr, Wide(BoxText(text)), Wide(title), style, buttonLanguage) != 0;
}

QString LastErrorText() {
    return QString::fromStdString(SystemErrorText(LastSystemError()));
}

} // namespace

QString ShowProgramOutput(OutputKind kind, const QString& text, UiLanguage language) {
    const QString shown = kind == OutputKind::Information ? text : QStringLiteral("orvantis: ") + text;
    if (const HANDLE given = GivenHandle(kind)) {
        if (Write(given, shown))
            return {};
        if (!ForeignCharacterDevice(given))
            return LastErrorText();
    }
    if (const HANDLE console = ParentConsole())
        return Write(console, OnItsOwnLine(console, shown)) ? QString() : LastErrorText();
    return ShowBox(kind, text, language) ? QString() : LastErrorText();
}
