// "暂停" in both protocols against a device that takes the real line time at 9600 bit/s:
// the time SendDeviceCommand takes compared with the time the bytes spend on the wire, with
// the traffic log off (window closed, no log file) and in use (window shown, log file).
// The two alternate round by round, so a change in the machine's load meets both alike.

#include "bench/app_bench.h"

#include "app/traffic_log_wnd.h"
#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "protocol/commands.h"
#include "protocol/traffic_file.h"

#include <QApplication>
#include <QComboBox>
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
    ZarqOptions options;
    options.rate = kRate;
    options.emulateLineTime = true;
    BenchDevice bench(options);
    const QTemporaryDir logDir;
    const std::string logPath = logDir.filePath(QStringLiteral("traffic.log")).toStdString();
    if (!bench.Ok() || !logDir.isValid() || OpenPort("\\\\.\\COM1", kRate) != 1) {
        std::fprintf(stderr, "cannot set up the simulated device\n");
        return 1;
    }
    CVoiceCtlDlg window;
    CTrafficLogWnd& logWindow = *window.TrafficLog();
    for (const Case& c : kCases) {
        window.m_cbProtocol->setCurrentIndex(c.protocolIndex);
        Timings off, inUse;
        for (int i = 0; i < kRounds; ++i) {
            for (const bool logged : {false, true}) {
                std::string error;
                std::unique_ptr<TrafficFile> file;
                if (logged) {
                    file = TrafficFile::Open(logPath, error);
                    logWindow.show();
                } else {
                    logWindow.hide();
                }
                QApplication::processEvents();
                Timings& timings = logged ? inUse : off;
                const auto start = std::chrono::steady_clock::now();
                window.SendDeviceCommand(CMD_PAUSE, CommandPayload::NoPayload, 1, true);
                timings.times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
                timings.unanswered += window.m_strReply.isEmpty();
                if (logged && !file) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
            }
        }
        const double wire = 1000.0 * (c.requestBytes + c.replyBytes) * kBitsPerByte / kRate;
        const double medianOff = Median(off.times);
        const double medianInUse = Median(inUse.times);
        std::printf("暂停 %-10s %d rounds: median %.2f ms log off, %.2f ms log in use (%+.1f %%); "
                    "wire time %.2f ms (%d + %d bytes), overhead %.2f ms off; unanswered %d / %d\n",
                    c.name, kRounds, medianOff, medianInUse,
                    100.0 * (medianInUse - medianOff) / medianOff, wire, c.requestBytes,
                    c.replyBytes, medianOff - wire, off.unanswered, inUse.unanswered);
    }
    ClosePort();
    return 0;
}
