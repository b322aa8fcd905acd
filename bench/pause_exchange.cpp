// "暂停" exchanges, plain and Modbus, on a port named on the command line: the same program
// for the Linux and the Windows link, so that windows_pause.sh can compare the two against
// one simulator. Prints one line per protocol: median and mean milliseconds per exchange.
//
//   bench_pause_exchange PATH RATE COUNT

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/device_commands.h"
#include "protocol/text_number.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

int main(int argc, char** argv) {
    const std::optional<int> rate = argc == 4 ? ParseWholeNumber(argv[2], 1, 4000000) : std::nullopt;
    const std::optional<int> count = argc == 4 ? ParseWholeNumber(argv[3], 1, 1000000) : std::nullopt;
    if (!rate || !count) {
        std::fprintf(stderr, "usage: bench_pause_exchange PATH RATE COUNT\n");
        return 2;
    }
    const DeviceCommand* pause = FindDeviceCommand(CMD_PAUSE);
    if (OpenPort(argv[1], *rate) != 1) {
        std::fprintf(stderr, "bench_pause_exchange: cannot open %s at %d bit/s\n", argv[1], *rate);
        return 1;
    }
    int failures = 0;
    for (const CommandProtocol protocol : {CommandProtocol::Plain, CommandProtocol::ModbusRtu}) {
        std::vector<double> ms;
        for (int i = 0; i < *count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const CommandExchange exchange = ExchangeCommand(protocol, 1, *pause, "");
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                   start)
                             .count());
            failures += exchange.reply.empty();
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s %d %.2f %.2f\n", protocol == CommandProtocol::Plain ? "plain" : "modbus",
                    *rate, ms[ms.size() / 2], std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size());
    }
    ClosePort();
    if (failures > 0)
        std::fprintf(stderr, "bench_pause_exchange: %d exchanges without a reply\n", failures);
    return failures == 0 ? 0 : 1;
}
