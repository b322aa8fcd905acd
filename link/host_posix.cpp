#include "host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>

int OpenAppendFile(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
}

std::FILE* OpenReadFile(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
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
