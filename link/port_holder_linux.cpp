// The processes' open descriptors, as /proc shows them: /proc/PID/fd/N leads to the file,
// and /proc/PID/fdinfo/N lists the locks held through that descriptor.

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

enum class Hold { None, Open, Locked };

bool LocksThrough(const fs::path& process, const fs::path& fd) {
    std::ifstream info(process / "fdinfo" / fd.filename());
    std::string line;
    while (std::getline(info, line))
        if (line.starts_with("lock:"))
            return true;
    return false;
}

Hold HoldOf(const fs::path& process, dev_t device) {
    Hold hold = Hold::None;
    std::error_code error;
    for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end;
         fd.increment(error)) {
        struct stat file {};
        if (stat(fd->path().c_str(), &file) != 0 || !S_ISCHR(file.st_mode) ||
            file.st_rdev != device)
            continue;
        if (LocksThrough(process, fd->path()))
            return Hold::Locked;
        hold = Hold::Open;
    }
    return hold;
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
    // The program that locked the device holds it; one that merely has it open too (the
    // simulator behind a pseudo-terminal) is named only when no lock shows.
    const pid_t self = getpid();
    std::optional<PortHolder> opener;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<pid_t> pid = ProcessNumber(entry->path().filename().native());
        if (!pid || *pid == self)
            continue;
        const Hold hold = HoldOf(entry->path(), target.st_rdev);
        if (hold == Hold::Locked)
            return PortHolder{ProgramName(entry->path()), *pid};
        if (hold == Hold::Open && !opener)
            opener = PortHolder{ProgramName(entry->path()), *pid};
    }
    return opener;
}
