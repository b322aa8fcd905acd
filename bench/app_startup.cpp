// Start-up: from the start of a new process to its window mapped on an X display, for
// `orvantis` itself and for a bare Qt window with one Chinese label, alternating round by
// round; with the peak resident memory of each. Runs on $DISPLAY, or on an Xvfb of its own
// when DISPLAY is not set.

#include "bench/app_bench.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

constexpr int kRounds = 15;
constexpr const char* kBareFlag = "--bare";

int RunBareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("语音控制器"));
    label.show();
    return app.exec();
}

struct Sample {
    double ms = -1;
    long maxRssKb = 0;
};

pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The time until the first top-level window is mapped, then the child is ended.
Sample MeasureOnce(xcb_connection_t* x, const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(args, nullptr);
    Sample sample;
    if (pid < 0)
        return sample;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            sample.ms = Milliseconds(std::chrono::steady_clock::now() - start);
            break;
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid)
        sample.maxRssKb = usage.ru_maxrss;
    return sample;
}

// An X server of our own: Xvfb tells its display number on a pipe.
std::optional<pid_t> StartXvfb() {
    int ready[2];
    if (pipe(ready) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    const pid_t pid = Spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"},
                            &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    char number[16] = {};
    const ssize_t got = pid > 0 ? read(ready[0], number, sizeof number - 1) : -1;
    close(ready[0]);
    if (got <= 0)
        return std::nullopt;
    setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
    return pid;
}

void Report(const char* name, const std::vector<Sample>& samples, double* median) {
    std::vector<double> times, rss;
    for (const Sample& s : samples) {
        times.push_back(s.ms);
        rss.push_back(static_cast<double>(s.maxRssKb));
    }
    *median = Median(times);
    std::printf("%-34s median %6.1f ms, min %6.1f ms; peak RSS median %.1f MiB\n", name,
                *median, *std::min_element(times.begin(), times.end()), Median(rss) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kBareFlag) == 0)
        return RunBareWindow(argc, argv);

    std::optional<pid_t> xvfb;
    if (std::getenv("DISPLAY") == nullptr && !(xvfb = StartXvfb())) {
        std::fprintf(stderr, "no DISPLAY, and Xvfb did not start\n");
        return 1;
    }
    // Both on X11; the tool with no ports, and with settings of its own.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const QTemporaryDir scratch;
    setenv("ORVANTIS_PORT_DIR", scratch.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit().constData(), 1);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot connect to the X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<Sample> tool, bare;
    for (int i = 0; i < kRounds; ++i) {
        tool.push_back(MeasureOnce(x, {ORVANTIS_PROGRAM}));
        bare.push_back(MeasureOnce(x, {argv[0], kBareFlag}));
        if (tool.back().ms < 0 || bare.back().ms < 0) {
            std::fprintf(stderr, "a window never showed\n");
            return 1;
        }
    }
    std::printf("start-up to the mapped window on %s, %d runs each:\n", std::getenv("DISPLAY"),
                kRounds);
    double toolMs = 0, bareMs = 0;
    Report("orvantis", tool, &toolMs);
    Report("bare Qt window, one Chinese label", bare, &bareMs);
    std::printf("orvantis / bare window: %.2f x\n", toolMs / bareMs);
    xcb_disconnect(x);
    if (xvfb) {
        kill(*xvfb, SIGTERM);
        waitpid(*xvfb, nullptr, 0);
    }
    return 0;
}
