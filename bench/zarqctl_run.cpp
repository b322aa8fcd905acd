// 1 000 commands through `zarqctl run` on one open port, against the same commands as 1 000
// zarqctl processes, and against the floor: the line time of each request and its reply plus
// the unit's turnaround, summed. The simulated unit takes the real line time at 9600 bit/s
// and answers no sooner than a real unit would.
//   bench_zarqctl_run [COUNT]   (default 1000; the processes take about twice the run's time)

#include "link/line_drain.h"
#include "sim/zarq_device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 9600;
constexpr int kRequestBytes = 5; // "pause" in a plain frame
constexpr int kReplyBytes = 6;   // its short reply

// zarqctl with `args`, its output to /dev/null; its exit status, or -1.
int RunZarqctl(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(ZARQCTL_PATH)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ZARQCTL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_zarqctl_run [COUNT]\n");
        return 2;
    }
    char pattern[] = "/tmp/orvantis-bench-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::filesystem::path dir = pattern;
    ZarqOptions options;
    options.rate = kRate;
    ZarqDevice device(options);
    if (!device.Start()) {
        std::fprintf(stderr, "cannot start the simulated device\n");
        return 1;
    }
    std::filesystem::create_symlink(device.SlavePath(), dir / "COM1");
    setenv("ORVANTIS_PORT_DIR", dir.c_str(), 1);

    const std::string runFile = (dir / "pause.run").string();
    {
        std::ofstream run(runFile);
        for (int i = 0; i < count; ++i)
            run << "pause\n";
    }
    const std::vector<std::string> common{"--port", "COM1", "--rate", std::to_string(kRate)};

    std::vector<std::string> runArgs = common;
    runArgs.insert(runArgs.end(), {"run", runFile});
    auto start = std::chrono::steady_clock::now();
    const int runStatus = RunZarqctl(runArgs);
    const double run = Seconds(std::chrono::steady_clock::now() - start);

    std::vector<std::string> pauseArgs = common;
    pauseArgs.push_back("pause");
    int failures = 0;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        failures += RunZarqctl(pauseArgs) != 0;
    const double processes = Seconds(std::chrono::steady_clock::now() - start);

    const auto exchange =
        DrainTime(kRequestBytes, kRate) + options.turnaround + DrainTime(kReplyBytes, kRate);
    const double floor = count * std::chrono::duration<double>(exchange).count();
    std::printf("%d × \"pause\" at %d bit/s (%d + %d bytes, turnaround %lld ms): floor %.3f s "
                "(%.2f ms each)\n",
                count, kRate, kRequestBytes, kReplyBytes,
                static_cast<long long>(options.turnaround.count()), floor, 1000 * floor / count);
    std::printf("zarqctl run:        %.3f s (%.2f ms each), %.3f × the floor%s, exit %d\n", run,
                1000 * run / count, run / floor, run <= 1.05 * floor ? " (within 1.05)" : "",
                runStatus);
    std::printf("%d processes:     %.3f s (%.2f ms each), %.3f × the floor, %.2f × the run, "
                "%d failed\n",
                count, processes, 1000 * processes / count, processes / floor, processes / run,
                failures);
    device.Stop();
    std::filesystem::remove_all(dir);
    return runStatus == 0 && failures == 0 ? 0 : 1;
}
