// zarq-sim: a simulated ZARQ on a pseudo-terminal, for the tool without hardware.

#include "sim/zarq_device.h"
#include "sim/zarq_sim_options.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;

void PrintLine(std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

// The folders that `create_directories(folder)` makes, innermost first.
std::vector<fs::path> MissingFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code code;
    for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, code));
         at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    return missing;
}

// A symbolic link left by a simulator that was killed is replaced; anything else is not.
// `made` are the folders made for it, innermost first.
bool PublishLink(const fs::path& link, const std::string& target, std::vector<fs::path>& made,
                 std::string& error) {
    std::error_code code;
    if (link.has_parent_path()) {
        made = MissingFolders(fs::absolute(link, code).parent_path());
        fs::create_directories(link.parent_path(), code);
    }
    const fs::file_status status = fs::symlink_status(link, code);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        error = link.string() + " exists and is no symbolic link";
        return false;
    }
    if (fs::is_symlink(status))
        fs::remove(link, code);
    fs::create_symlink(target, link, code);
    if (code) {
        error = "cannot create " + link.string() + ": " + code.message();
        return false;
    }
    return true;
}

// Only our own link: another simulator may have taken the name over meanwhile. Then the
// folders made for it, as far as they are empty: another may have put its link there too.
void RemoveLink(const fs::path& link, const std::string& target,
                const std::vector<fs::path>& made) {
    std::error_code code;
    if (fs::read_symlink(link, code) == fs::path(target) && !code)
        fs::remove(link, code);
    for (const fs::path& folder : made)
        if (!fs::remove(folder, code))
            break;
}

} // namespace

int main(int argc, char** argv) {
    SimCommandLine line;
    std::string error;
    if (!ParseSimCommandLine(std::span<const char* const>(argv + 1, argc - 1), line, error)) {
        std::fprintf(stderr, "zarq-sim: %s\n", error.c_str());
        return kUsageError;
    }
    if (line.help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        PrintLine(SimVersion());
        return 0;
    }
    line.device.log = PrintLine;
    // A reader of the log that goes away must not end the simulator with its link left.
    std::signal(SIGPIPE, SIG_IGN);

    // Blocked before the device thread starts, so it inherits the mask and only sigwait
    // below takes them. SIGUSR1 is the power switch.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ZarqDevice device(line.device);
    if (!device.Start()) {
        std::fprintf(stderr, "zarq-sim: cannot open a pseudo-terminal\n");
        return 1;
    }
    const std::string slave = device.SlavePath();
    std::string where = slave;
    std::vector<fs::path> madeFolders;
    if (!line.link.empty()) {
        if (!PublishLink(line.link, slave, madeFolders, error)) {
            std::fprintf(stderr, "zarq-sim: %s\n", error.c_str());
            RemoveLink(line.link, slave, madeFolders);
            return 1;
        }
        where = line.link + " -> " + slave;
    }
    PrintLine("zarq-sim ready: " + where + ", " + std::to_string(device.ActiveRate()) +
              " bit/s, ID " + std::to_string(device.ActiveId()));

    int received = 0;
    while (sigwait(&signals, &received) == 0 && received == SIGUSR1) {
        device.PowerCycle();
        PrintLine("power cycled: " + std::to_string(device.ActiveRate()) + " bit/s, ID " +
                  std::to_string(device.ActiveId()));
    }
    device.Stop();
    if (!line.link.empty())
        RemoveLink(line.link, slave, madeFolders);
    PrintLine("zarq-sim stopped");
    return 0;
}
