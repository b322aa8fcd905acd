// A serial device server against a local port: "暂停" at 9600 bit/s through ser2net on the
// loopback (RFC 2217 and raw TCP) and on the simulator's own pseudo-terminal, and the rate
// scan over RFC 2217 against the local scan, for a device at 19200 (three silent rates
// first). Simulators with the same options, some behind ser2net: one with ser2net's default
// packing (it holds the device's bytes until the line has been idle for two character
// times), one without. The paths alternate round by round so that the machine's load meets
// them alike.

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/device_scan.h"
#include "sim/zarq_device.h"
#include "tests/support/ser2net_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCommandRounds = 50;
constexpr int kScanRounds = 8;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Path {
    std::string name;
    std::string port;
    std::vector<double> times{};
    int failed = 0;
};

// One "暂停" in the plain protocol on `port`, opened at 9600 outside the timing.
void TimePause(Path& path) {
    if (OpenPort(path.port.c_str(), 9600) != 1) {
        ++path.failed;
        return;
    }
    const auto start = Clock::now();
    const CommandExchange exchange =
        ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(CMD_PAUSE), "");
    path.times.push_back(Milliseconds(Clock::now() - start));
    path.failed += exchange.reply.empty();
    ClosePort();
}

void TimeScan(Path& path, int rate) {
    const auto start = Clock::now();
    const ScanResult result = ScanDeviceRate(path.port);
    path.times.push_back(Milliseconds(Clock::now() - start));
    path.failed += result.outcome != ScanOutcome::Connected || result.rate != rate;
    ClosePort();
}

void Report(const char* what, const Path& path, const Path& local) {
    std::printf("%-8s %-26s %2zu rounds: median %7.2f ms (%.3f x local)%s\n", what,
                path.name.c_str(), path.times.size(), Median(path.times),
                Median(path.times) / Median(local.times),
                path.failed != 0 ? (", " + std::to_string(path.failed) + " failed").c_str() : "");
}

ZarqOptions Device(int rate) {
    ZarqOptions options;
    options.rate = rate;
    return options;
}

} // namespace

// A simulator and ser2net in front of it.
struct ServedDevice {
    ServedDevice(int rate, Ser2NetPacking packing) : device(Device(rate)) {
        ok = device.Start();
        if (ok) {
            server = std::make_unique<Ser2NetServer>(device.SlavePath(), packing);
            ok = server->Started();
        }
    }
    ZarqDevice device;
    std::unique_ptr<Ser2NetServer> server;
    bool ok = false;
};

int main() {
    ZarqDevice local(Device(9600));
    ServedDevice packed(9600, Ser2NetPacking::Default);
    ServedDevice unpacked(9600, Ser2NetPacking::None);
    if (!local.Start() || !packed.ok || !unpacked.ok) {
        std::fprintf(stderr, "cannot start the simulated devices and ser2net\n");
        return 1;
    }
    Path pauseLocal{"local", local.SlavePath()};
    std::vector<Path> served{
        {"RFC 2217", packed.server->Rfc2217Name()},
        {"raw TCP", packed.server->RawName()},
        {"RFC 2217, chardelay off", unpacked.server->Rfc2217Name()},
        {"raw TCP, chardelay off", unpacked.server->RawName()},
    };
    for (int i = 0; i < kCommandRounds; ++i) {
        TimePause(pauseLocal);
        for (Path& path : served)
            TimePause(path);
    }
    Report("暂停", pauseLocal, pauseLocal);
    for (const Path& path : served)
        Report("暂停", path, pauseLocal);

    constexpr int kRate = 19200;
    ZarqDevice localScan(Device(kRate));
    ServedDevice servedScan(kRate, Ser2NetPacking::Default);
    if (!localScan.Start() || !servedScan.ok) {
        std::fprintf(stderr, "cannot start the simulated devices and ser2net\n");
        return 1;
    }
    Path scanLocal{"local", localScan.SlavePath()};
    Path scanRfc{"RFC 2217", servedScan.server->Rfc2217Name()};
    for (int i = 0; i < kScanRounds; ++i)
        for (Path* path : {&scanLocal, &scanRfc})
            TimeScan(*path, kRate);
    Report("scan", scanLocal, scanLocal);
    Report("scan", scanRfc, scanLocal);
    return 0;
}
