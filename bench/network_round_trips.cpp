// One command over a slow network against its floor: "zarqctl --rate 19200 pause" over RFC
// 2217 (connect, the server's telnet negotiation and the rate, one exchange) and "zarqctl
// pause" over raw TCP (connect, the probe the scan makes, one exchange), through ser2net on
// the loopback and a proxy that delays every byte by half the round trip, at 0, 20, 50 and
// 200 ms. The floor is the round trips the run cannot do without, plus the same exchange on
// a local port (the serial line's own time). The proxy completes the TCP handshake at once,
// as a local gateway would: the connect's round trip is in neither figure.

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/device_scan.h"
#include "sim/zarq_device.h"
#include "tests/support/delay_proxy.h"
#include "tests/support/ser2net_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool Pause() {
    return !ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(CMD_PAUSE), "")
                .reply.empty();
}

// A whole run as zarqctl makes it: open (or scan), "暂停", the quiet before exit, close.
double TimeRun(const std::string& port, bool scan, int& failed) {
    const auto start = Clock::now();
    const bool open = scan ? ScanDeviceRate(port).outcome == ScanOutcome::Connected
                           : OpenPort(port.c_str(), 19200) == 1;
    failed += !open || !Pause();
    QuietPortLine();
    ClosePort();
    return Milliseconds(Clock::now() - start);
}

double LocalPause(const std::string& path, int rate) {
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        if (OpenPort(path.c_str(), rate) != 1)
            return 0;
        const auto start = Clock::now();
        Pause();
        times.push_back(Milliseconds(Clock::now() - start));
        ClosePort();
    }
    return Median(times);
}

struct Served {
    explicit Served(int rate) : device([rate] {
        ZarqOptions options;
        options.rate = rate;
        return options;
    }()) {
        ok = device.Start();
        if (ok) {
            server = std::make_unique<Ser2NetServer>(device.SlavePath(), Ser2NetPacking::None);
            ok = server->Started();
        }
    }
    ZarqDevice device;
    std::unique_ptr<Ser2NetServer> server;
    bool ok = false;
};

} // namespace

int main() {
    Served rfc(19200); // the rate is set over RFC 2217
    Served raw(9600);  // the server's own rate
    ZarqDevice local19200([] {
        ZarqOptions options;
        options.rate = 19200;
        return options;
    }());
    ZarqDevice local9600;
    if (!rfc.ok || !raw.ok || !local19200.Start() || !local9600.Start()) {
        std::fprintf(stderr, "cannot start the simulated devices and ser2net\n");
        return 1;
    }
    const double line19200 = LocalPause(local19200.SlavePath(), 19200);
    const double line9600 = LocalPause(local9600.SlavePath(), 9600);
    std::printf("暂停 on a local port: %.1f ms at 19200, %.1f ms at 9600\n", line19200, line9600);
    std::printf("%-9s %-34s %10s %10s %8s\n", "round", "run", "median", "floor", "excess");
    for (const int roundTrip : {0, 20, 50, 200}) {
        DelayProxy rfcProxy(rfc.server->Rfc2217Port(), milliseconds(roundTrip / 2));
        DelayProxy rawProxy(raw.server->RawPort(), milliseconds(roundTrip / 2));
        const std::string rfcName = "rfc2217://127.0.0.1:" + std::to_string(rfcProxy.Port());
        const std::string rawName = "tcp://127.0.0.1:" + std::to_string(rawProxy.Port());
        const int rounds = roundTrip >= 200 ? 5 : 10;
        std::vector<double> rfcTimes, rawTimes;
        int rfcFailed = 0, rawFailed = 0;
        for (int i = 0; i < rounds; ++i) {
            // ser2net closes the device after a client has gone, and refuses the next one
            // meanwhile: the runs are apart as a person's are.
            std::this_thread::sleep_for(milliseconds(300));
            rfcTimes.push_back(TimeRun(rfcName, false, rfcFailed));
            std::this_thread::sleep_for(milliseconds(300));
            rawTimes.push_back(TimeRun(rawName, true, rawFailed));
        }
        // RFC 2217: the rate's negotiation and the exchange; raw TCP: the probe and the
        // exchange, each a round trip and a line exchange.
        const double rfcFloor = 2 * roundTrip + line19200;
        const double rawFloor = 2 * roundTrip + 2 * line9600;
        const auto report = [&](const char* what, const std::vector<double>& times, double floor,
                                int failed) {
            const double median = Median(times);
            std::printf("%4d ms   %-34s %7.1f ms %7.1f ms %+7.1f%s\n", roundTrip, what, median,
                        floor, median - floor,
                        failed != 0 ? (", " + std::to_string(failed) + " failed").c_str() : "");
        };
        report("--rate 19200 pause, RFC 2217", rfcTimes, rfcFloor, rfcFailed);
        report("pause (probe first), raw TCP", rawTimes, rawFloor, rawFailed);
    }
    return 0;
}
