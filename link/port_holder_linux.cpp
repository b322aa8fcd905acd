// The processes' open descriptors, as /proc shows them: /proc/PID/fd/N leads to the file.

#include "port_holder.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The limit is tested before each multiplication, so the largest value reached is 100,000,000 * 10
// + 9 = 1,000,000,009, which fits a 32-bit pid_t; names such as "self" give nothing.
std::optional<pid_t> ProcessNumber(std::string_view entry) {
    pid_t pid = 0;
    for (const char c : entry) {
        if (c < '0' || c > '9' || pid > 100'000'000)
            return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return entry.empty() ? std::nullopt : std::optional<pid_t>(pid);
}

// Compares device numbers, not paths, so a descriptor opened under another name of the device
// still matches. An fd directory that cannot be read sets `error`, which ends the loop with false.
bool HoldsDevice(const fs::path& process, dev_t device) {
    std::error_code error;
    for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end;
         fd.increment(error)) {
        struct stat file {};
        if (stat(fd->path().c_str(), &file) == 0 && S_ISCHR(file.st_mode) &&
            file.st_rdev == device)
            return true;
    }
    return false;
}

std::string ProgramName(const fs::path& process) {
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

std::optional<PortHolder> FindPortHolder(const std::string& path) {
    struct stat target {};
    if (stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode))
        return std::nullopt;
    const pid_t self = getpid();
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<pid_t> pid = ProcessNumber(entry->path().filename().native());
        // The tests run left to right, so a process's descriptors are scanned only once its entry
        // is a number other than our own.
        if (!pid || *pid == self || !HoldsDevice(entry->path(), target.st_rdev))
            continue;
        return PortHolder{ProgramName(entry->path()), *pid};
    }
    return std::nullopt;
}
