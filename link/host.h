#pragma once
// What the core asks of the operating system besides the port: files named by UTF-8 paths,
// the local time, the program's name and arguments, and the system's words for an error.
// On Windows every name goes through the wide-character API, so that a path outside the
// ANSI code page (C:\用户\…) opens and is named correctly.

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Opens `path` for appending (created with mode 0644, less the umask, when missing), not
// inherited by child programs. The descriptor, or -1 with errno set: on Linux ENXIO for a
// FIFO that no program reads (never a wait for one), ENODEV for anything but a regular file,
// a FIFO or a character device.
int OpenAppendFile(const std::string& path);

// The errno of OpenReadFile for a path that is no regular file (a FIFO, a terminal, a
// device), which a read might wait on for ever.
inline constexpr int kNotARegularFile = 0x10030;

// `path` opened for reading bytes, when it is a regular file; nullptr with errno set.
std::FILE* OpenReadFile(const std::string& path);

// A new file at `path` (mode 0644, less the umask) opened for writing bytes, not inherited by
// child programs; nullptr with errno set, EEXIST when something is there already.
std::FILE* CreateNewFile(const std::string& path);

// Writes out what `file` buffers and has the system put the file on the disk, so that it
// outlasts a crash or a power cut from now on; false with errno set.
bool SyncFile(std::FILE* file);

// Removes the file at `path`; false with errno set.
bool RemoveFile(const std::string& path);

// `time` in local time, with its offset from UTC in seconds east.
struct LocalTime {
    std::tm fields{};
    long utcOffset = 0;
};
LocalTime ToLocalTime(std::time_t time);

// The program's name for messages: "zarqctl".
std::string ProgramName();

// Readies stdin, stdout and stderr for a command-line program: on Linux a reader that goes
// away (zarqctl ports | head -1) makes a write fail instead of ending the program with its port
// held; on Windows the streams carry bytes as they are (no CR before LF) and the console
// shows UTF-8.
void PrepareStandardStreams();

// The command line as UTF-8 texts, argv[0] first. Windows hands main() its arguments in the
// ANSI code page, so there they are taken from the wide command line instead.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The last error of a failed system call: errno, on Windows GetLastError().
int LastSystemError();

// The system's words for an error of LastSystemError(), in one line without a full stop. On
// Windows in the user's display language, with the error's number beside them, by which it
// is found in any language: "Access is denied (5)", "拒绝访问 (5)".
std::string SystemErrorText(int error);
