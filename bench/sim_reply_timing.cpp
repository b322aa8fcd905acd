// When the simulator's replies leave with the line time emulated: for "暂停" in both protocols
// at 9600 and 115200 bit/s, the time from the request's write to the whole reply read,
// against the line time of request and reply it is due after (10 bits a byte).

#include "link/serial_port.h"
#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "sim/zarq_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 200;
constexpr int kBitsPerByte = 10;

struct Case {
    const char* name;
    Bytes request;
    std::size_t replySize;
};

double Percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[values.size() * static_cast<std::size_t>(percent) / 100];
}

} // namespace

int main() {
    const ModbusFrame modbus = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
    const Case cases[] = {
        {"plain", BuildPlainFrame(1, CMD_PAUSE), kShortReplySize},
        {"Modbus", Bytes(modbus.begin(), modbus.end()), kModbusFrameSize},
    };
    for (const int rate : {9600, 115200}) {
        ZarqOptions options;
        options.rate = rate;
        ZarqDevice device(options);
        if (!device.Start() || OpenPort(device.SlavePath().c_str(), rate) != 1) {
            std::fprintf(stderr, "cannot set up the simulated device\n");
            return 1;
        }
        for (const Case& c : cases) {
            const double due =
                1000.0 * static_cast<double>((c.request.size() + c.replySize) * kBitsPerByte) /
                rate;
            std::vector<double> late;
            int unanswered = 0;
            for (int i = 0; i < kRounds; ++i) {
                Bytes reply(c.replySize);
                // A write returns once its bytes have left: the request's line time counts.
                const auto written = std::chrono::steady_clock::now();
                WritePort(c.request.data(), static_cast<int>(c.request.size()));
                const int got = ReadPort(reply.data(), static_cast<int>(reply.size()));
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - written;
                unanswered += got != static_cast<int>(reply.size());
                late.push_back(took.count() - due);
            }
            std::printf("%-6s at %6d bit/s, %d rounds: due after %.2f ms, reply read %.2f ms "
                        "later (median), %.2f ms (p95); unanswered %d\n",
                        c.name, rate, kRounds, due, Percentile(late, 50), Percentile(late, 95),
                        unanswered);
        }
        ClosePort();
    }
    return 0;
}
