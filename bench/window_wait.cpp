// The window during exchanges over a network with a 200 ms round trip (ser2net on the
// loopback in front of the simulator, behind a proxy that holds every byte 100 ms each way):
// the longest time its event loop stood still during the connection scan (a unit at 19200,
// three silent rates first) and during "暂停". Each exchange runs both ways, alternating
// round by round: standing still, as every exchange did before the window learnt to wait
// (the exchange on the GUI thread under the wait cursor), and waiting, as the window now does
// (`ExchangeLength::MayBeLong`; "暂停" through the window's own button). A 1 ms timer ticks
// whenever the loop runs; the longest gap between ticks, and from the start and to the end,
// is the stall.

#include "bench/app_bench.h"

#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/device_scan.h"
#include "res/dialog_102.h"
#include "tests/support/delay_proxy.h"
#include "tests/support/ser2net_server.h"
#include "ui/device_exchange.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kOneWay{100};
constexpr int kScanRounds = 3;
constexpr int kPauseRounds = 10;

struct Figures {
    std::vector<double> stalls;
    std::vector<double> durations;
    int failed = 0;
};

// Runs `action` with a 1 ms timer ticking: how long it took, and the longest stall.
void Measure(Figures& figures, const std::function<bool()>& action) {
    std::vector<Clock::time_point> ticks;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ticks.push_back(Clock::now()); });
    timer.start(1);
    const Clock::time_point start = Clock::now();
    ticks.push_back(start);
    figures.failed += !action();
    const Clock::time_point end = Clock::now();
    ticks.push_back(end);
    timer.stop();
    Clock::duration stall{};
    for (std::size_t i = 1; i < ticks.size(); ++i)
        stall = std::max(stall, ticks[i] - ticks[i - 1]);
    figures.stalls.push_back(Milliseconds(stall));
    figures.durations.push_back(Milliseconds(end - start));
}

void Report(const char* what, const char* how, const Figures& figures) {
    std::printf("%s %-16s %2zu rounds: takes %7.1f ms, longest stall %7.1f ms (median)%s\n", what,
                how, figures.stalls.size(), Median(figures.durations), Median(figures.stalls),
                figures.failed != 0 ? (", " + std::to_string(figures.failed) + " failed").c_str()
                                    : "");
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ZarqOptions options;
    options.rate = 19200;
    ZarqDevice device(options);
    if (!device.Start()) {
        std::fprintf(stderr, "the simulated device did not start\n");
        return 1;
    }
    Ser2NetServer server(device.SlavePath());
    if (!server.Started()) {
        std::fprintf(stderr, "ser2net did not start:\n%s", server.Config().c_str());
        return 1;
    }
    DelayProxy proxy(server.Rfc2217Port(), kOneWay);
    if (proxy.Port() == 0) {
        std::fprintf(stderr, "the delaying proxy could not listen\n");
        return 1;
    }
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(proxy.Port());

    CVoiceCtlDlg window;
    window.show();
    QCoreApplication::processEvents();

    Figures scanStill, scanWaiting, pauseStill, pauseWaiting;
    const auto scan = [&](ExchangeLength length) {
        ScanResult result{};
        RunDeviceExchange(&window, length, [&] { result = ScanDeviceRate(name); });
        return result.outcome == ScanOutcome::Connected && result.rate == 19200;
    };
    for (int round = 0; round < kScanRounds; ++round) {
        Measure(scanStill, [&] { return scan(ExchangeLength::Short); });
        ClosePort();
        Measure(scanWaiting, [&] { return scan(ExchangeLength::MayBeLong); });
        // The port stays open, at 19200, for the pauses.
        if (round + 1 < kScanRounds)
            ClosePort();
    }
    const DeviceCommand& pause = *FindDeviceCommand(CMD_PAUSE);
    QPushButton* pauseButton = window.Button(IDC_PAUSE);
    for (int round = 0; round < kPauseRounds; ++round) {
        Measure(pauseStill, [&] {
            CommandExchange exchange;
            RunDeviceExchange(&window, ExchangeLength::Short, [&] {
                exchange = ExchangeCommand(CommandProtocol::Plain, 1, pause, "");
            });
            return !exchange.reply.empty();
        });
        Measure(pauseWaiting, [&] {
            pauseButton->click();
            return !window.m_strReply.isEmpty();
        });
    }
    ClosePort();

    std::printf("the window over RFC 2217 with a %lld ms round trip:\n",
                static_cast<long long>(2 * kOneWay.count()));
    // Both four columns wide on a terminal.
    Report("scan", "standing still", scanStill);
    Report("scan", "waiting", scanWaiting);
    Report("暂停", "standing still", pauseStill);
    Report("暂停", "waiting", pauseWaiting);
    return scanStill.failed + scanWaiting.failed + pauseStill.failed + pauseWaiting.failed == 0 ? 0
                                                                                                : 1;
}
