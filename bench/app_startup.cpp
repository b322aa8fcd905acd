// Start-up: from the start of a new process to the first expose of the main window on the
// offscreen platform, and the peak resident memory of that process.

#include "bench/app_bench.h"

#include "app/voice_ctl_app.h"
#include "app/voice_ctl_dlg.h"

#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRounds = 10;
constexpr const char* kChildFlag = "--window";

// Reports the first expose on stdout and ends the run, as the close box would.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(CVoiceCtlDlg& window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_seen && m_window.windowHandle()->isExposed()) {
            m_seen = true;
            std::fputs("exposed\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, &m_window, &CVoiceCtlDlg::reject);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CVoiceCtlDlg& m_window;
    bool m_seen = false;
};

int RunWindow(int argc, char** argv) {
    CVoiceCtlApp app(argc, argv);
    CVoiceCtlDlg window;
    window.winId(); // makes the QWindow to watch
    ExposeWatch watch(window);
    window.windowHandle()->installEventFilter(&watch);
    window.DoModal();
    return 0;
}

struct Sample {
    double ms = -1;
    long maxRssKb = 0;
};

Sample MeasureOnce(char* self) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char flag[16];
    std::strcpy(flag, kChildFlag);
    char* args[] = {self, flag, nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Sample sample;
    char line[16] = {};
    if (spawned == 0 && read(out[0], line, sizeof line - 1) > 0 &&
        std::strncmp(line, "exposed", 7) == 0)
        sample.ms = Milliseconds(std::chrono::steady_clock::now() - start);
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid)
        sample.maxRssKb = usage.ru_maxrss;
    return sample;
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunWindow(argc, argv);
    std::vector<double> times, rss;
    for (int i = 0; i < kRounds; ++i) {
        const Sample sample = MeasureOnce(argv[0]);
        if (sample.ms < 0) {
            std::fprintf(stderr, "the window never showed\n");
            return 1;
        }
        times.push_back(sample.ms);
        rss.push_back(static_cast<double>(sample.maxRssKb));
    }
    std::printf("start-up to first expose (offscreen), %d runs: median %.1f ms, min %.1f ms; "
                "peak RSS median %.1f MiB\n",
                kRounds, Median(times), *std::min_element(times.begin(), times.end()),
                Median(rss) / 1024);
    return 0;
}
