// "暂停" in both protocols against a device that takes the real line time at 9600 bit/s:
// the time SendDeviceCommand takes compared with the time the bytes spend on the wire, with
// the link not observed at all, with the traffic log recording while no window shows it (as
// from the program's start) and with the log in use (window shown, log file). The three
// alternate round by round, so a change in the machine's load meets all alike.

#include "bench/app_bench.h"

#include "app/traffic_log_wnd.h"
#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "protocol/commands.h"
#include "protocol/traffic_file.h"
#include "protocol/traffic_log.h"

#include <QApplication>
#include <QComboBox>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRate = 9600;
constexpr int kBitsPerByte = 10;
constexpr int kRounds = 50;

struct Case {
    const char* name;
    int protocolIndex;
    int requestBytes;
    int replyBytes;
};

constexpr Case kCases[] = {
    {"普通", 0, 5, 6},
    {"ModBus RTU", 1, 8, 8},
};

struct Timings {
    std::vector<double> times;
    int unanswered = 0;
};

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    // The protocol choices below do not become the user's remembered choice.
    QStandardPaths::setTestModeEnabled(true);
    ZarqOptions options;
    options.rate = kRate;
    BenchDevice bench(options);
    const QTemporaryDir logDir;
    const std::string logPath = logDir.filePath(QStringLiteral("traffic.log")).toStdString();
    if (!bench.Ok() || !logDir.isValid() || OpenPort("\\\\.\\COM1", kRate) != 1) {
        std::fprintf(stderr, "cannot set up the simulated device\n");
        return 1;
    }
    CVoiceCtlDlg window;
    CTrafficLogWnd& logWindow = *window.TrafficLog();
    enum Log { NotObserved, Recorded, InUse };
    for (const Case& c : kCases) {
        window.m_cbProtocol->setCurrentIndex(c.protocolIndex);
        Timings timings[3];
        for (int i = 0; i < kRounds; ++i) {
            for (const Log log : {NotObserved, Recorded, InUse}) {
                std::string error;
                std::unique_ptr<TrafficFile> file;
                if (log == NotObserved)
                    UnsubscribeTraffic(&window.TrafficRecords());
                else
                    SubscribeTraffic(&window.TrafficRecords());
                if (log == InUse) {
                    file = TrafficFile::Open(logPath, error);
                    logWindow.show();
                } else {
                    logWindow.hide();
                }
                QApplication::processEvents();
                const auto start = std::chrono::steady_clock::now();
                window.SendDeviceCommand(CMD_PAUSE, CommandPayload::NoPayload, 1, true);
                timings[log].times.push_back(
                    Milliseconds(std::chrono::steady_clock::now() - start));
                timings[log].unanswered += window.m_strReply.isEmpty();
                if (log == InUse && !file) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
            }
        }
        const double wire = 1000.0 * (c.requestBytes + c.replyBytes) * kBitsPerByte / kRate;
        const double off = Median(timings[NotObserved].times);
        const double recorded = Median(timings[Recorded].times);
        const double inUse = Median(timings[InUse].times);
        std::printf("暂停 %-10s %d rounds: median %.2f ms not observed, %.2f ms recorded with no "
                    "window (%+.1f %%), %.2f ms log in use (%+.1f %%); wire time %.2f ms "
                    "(%d + %d bytes), overhead %.2f ms not observed; unanswered %d / %d / %d\n",
                    c.name, kRounds, off, recorded, 100.0 * (recorded - off) / off, inUse,
                    100.0 * (inUse - off) / off, wire, c.requestBytes, c.replyBytes, off - wire,
                    timings[NotObserved].unanswered, timings[Recorded].unanswered,
                    timings[InUse].unanswered);
    }
    ClosePort();
    return 0;
}
