// The link's calls on one port, one per argument, for tests that drive the port's far side
// from Linux while this program runs under Wine. Prints one line per call:
//   open PATH RATE  -> "open 1"             write HEX  -> "write N"
//   read N          -> "read K HEX MS"      purge      -> "purge"
//   exists N        -> "exists 0|1"         close      -> "close"
//   wait MS         -> "wait"               hold       -> "hold" (then waits for stdin's end)
//   handles         -> "handles N": the value the next handle gets, which a handle left
//                      open would move (the system gives the lowest free one)
//   check           -> "check 0|1": CheckPortLine
//   watch MS        -> "check 0|1": CheckPortLine every 10 ms until the line is gone, for
//                      at most MS
// and "lost 0|1" after each transfer. MS is the call's time in milliseconds, to 0.1 ms.

#include "link/serial_port.h"
#include "protocol/hex_text.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<uint8_t> BytesOf(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (const uint8_t byte : bytes)
        hex += HexByte(byte);
    return hex.empty() ? "-" : hex;
}

void PrintLost() {
    std::printf("lost %d\n", PortLineLost() ? 1 : 0);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& call = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : std::string(); };
        const Clock::time_point start = Clock::now();
        if (call == "open") {
            const std::string path = next();
            const int rate = std::stoi(next());
            std::printf("open %d\n", OpenPort(path.c_str(), rate));
        } else if (call == "write") {
            const std::vector<uint8_t> bytes = BytesOf(next());
            const int count = WritePort(bytes.data(), static_cast<int>(bytes.size()));
            std::printf("write %d %.1f\n", count, MillisecondsSince(start));
            PrintLost();
        } else if (call == "read") {
            std::vector<uint8_t> buffer(std::stoul(next()));
            const int count = ReadPort(buffer.data(), static_cast<int>(buffer.size()));
            const double ms = MillisecondsSince(start);
            buffer.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
            std::printf("read %d %s %.1f\n", count, HexOf(buffer).c_str(), ms);
            PrintLost();
        } else if (call == "check" || call == "watch") {
            const auto until =
                start + std::chrono::milliseconds(call == "watch" ? std::stoi(next()) : 0);
            bool gone = CheckPortLine();
            while (!gone && Clock::now() < until) {
                Sleep(10);
                gone = CheckPortLine();
            }
            std::printf("check %d\n", gone ? 1 : 0);
            PrintLost();
        } else if (call == "purge") {
            PurgePort();
            std::printf("purge\n");
        } else if (call == "exists") {
            std::printf("exists %d\n", PortExists(std::stoi(next())));
        } else if (call == "close") {
            ClosePort();
            std::printf("close\n");
        } else if (call == "wait") {
            PauseLine(std::chrono::milliseconds(std::stoi(next())));
            std::printf("wait\n");
        } else if (call == "handles") {
            const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            std::printf("handles %llu\n", static_cast<unsigned long long>(
                                                 reinterpret_cast<uintptr_t>(event)));
            CloseHandle(event);
        } else if (call == "hold") {
            std::printf("hold\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
        } else {
            std::fprintf(stderr, "link_probe: unknown call %s\n", call.c_str());
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}
