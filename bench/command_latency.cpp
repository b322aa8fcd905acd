// "暂停" in both protocols against a device that takes the real line time at 9600 bit/s:
// the time SendDeviceCommand takes compared with the time the bytes spend on the wire.

#include "bench/app_bench.h"

#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "protocol/commands.h"

#include <QApplication>
#include <QComboBox>
#include <cstdio>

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

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    ZarqOptions options;
    options.rate = kRate;
    options.emulateLineTime = true;
    BenchDevice bench(options);
    if (!bench.Ok() || OpenPort("\\\\.\\COM1", kRate) != 1) {
        std::fprintf(stderr, "cannot set up the simulated device\n");
        return 1;
    }
    CVoiceCtlDlg window;
    for (const Case& c : kCases) {
        window.m_cbProtocol->setCurrentIndex(c.protocolIndex);
        std::vector<double> times;
        int unanswered = 0;
        for (int i = 0; i < kRounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            window.SendDeviceCommand(CMD_PAUSE, CommandPayload::NoPayload, 1, true);
            times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
            unanswered += window.m_strReply.isEmpty();
        }
        const double wire = 1000.0 * (c.requestBytes + c.replyBytes) * kBitsPerByte / kRate;
        std::printf("暂停 %-10s %d rounds: median %.2f ms, wire time %.2f ms (%d + %d bytes), "
                    "overhead %.2f ms, unanswered %d\n",
                    c.name, kRounds, Median(times), wire, c.requestBytes, c.replyBytes,
                    Median(times) - wire, unanswered);
    }
    ClosePort();
    return 0;
}
