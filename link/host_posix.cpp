#include "host.h"
#include "unique_fd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenAppendFile(const std::string& path) {
    // Without O_NONBLOCK, a FIFO that nobody reads would block the open until someone does;
    // with it, such a FIFO fails with ENXIO.
    UniqueFd file(
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
    if (!file)
        return -1;
    struct stat status {};
    if (fstat(file.Fd(), &status) != 0)
        return -1;
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    // Writes wait for room, as writes to a file do.
    const int flags = fcntl(file.Fd(), F_GETFL);
    if (flags < 0 || fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return file.Release();
}

std::FILE* OpenReadFile(const std::string& path) {
    // Without O_NONBLOCK a FIFO that nobody writes would block the open.
    UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file)
        return nullptr;
    struct stat status {};
    if (fstat(file.Fd(), &status) != 0)
        return nullptr;
    if (!S_ISREG(status.st_mode)) {
        errno = kNotARegularFile;
        return nullptr;
    }
    std::FILE* stream = fdopen(file.Fd(), "rb");
    if (stream != nullptr)
        file.Release();
    return stream;
}

std::FILE* CreateNewFile(const std::string& path) {
    UniqueFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644));
    if (!file)
        return nullptr;
    std::FILE* stream = fdopen(file.Fd(), "wb");
    if (stream != nullptr)
        file.Release();
    return stream;
}

bool SyncFile(std::FILE* file) {
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

LocalTime ToLocalTime(std::time_t time) {
    LocalTime local;
    localtime_r(&time, &local.fields);
    local.utcOffset = local.fields.tm_gmtoff;
    return local;
}

std::string ProgramName() {
    return program_invocation_short_name;
}

void PrepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

int LastSystemError() {
    return errno;
}

std::string SystemErrorText(int error) {
    return std::strerror(error);
}
