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

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;

void PrintLine(std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

// A symbolic link left by a simulator that was killed is replaced; anything else is not.
bool PublishLink(const fs::path& link, const std::string& target, std::string& error) {
    std::error_code code;
    if (link.has_parent_path())
        fs::create_directories(link.parent_path(), code);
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

// Only our own link: another simulator may have taken the name over meanwhile.
void RemoveLink(const fs::path& link, const std::string& target) {
    std::error_code code;
    if (fs::read_symlink(link, code) == fs::path(target) && !code)
        fs::remove(link, code);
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
    if (!line.link.empty()) {
        if (!PublishLink(line.link, slave, error)) {
            std::fprintf(stderr, "zarq-sim: %s\n", error.c_str());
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
        RemoveLink(line.link, slave);
    PrintLine("zarq-sim stopped");
    return 0;
}
