// Round trips through WritePort/ReadPort against a pseudo-terminal whose far side answers
// each 5-byte request with 6 bytes at once. Shows what the link itself adds to an exchange.

#include "link/serial_port.h"
#include "protocol/plain_frame.h"
#include "sim/pseudo_terminal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

int main() {
    PseudoTerminal pty;
    if (!pty.IsOpen() || OpenPort(pty.SlavePath().c_str(), 9600) != 1) {
        std::fprintf(stderr, "cannot set up the pseudo-terminal\n");
        return 1;
    }
    std::atomic<bool> running{true};
    std::thread farSide([&] {
        // The request may arrive in pieces, say 2 bytes and then 3, so they gather here until all
        // 5 are in.
        uint8_t request[kProbeRequest.size()];
        std::size_t have = 0;
        while (running) {
            pollfd entry{pty.MasterFd(), POLLIN, 0};
            // The 50 ms limit brings an idle thread back to test the flag; with an endless wait
            // the join below could hang.
            if (poll(&entry, 1, 50) <= 0)
                continue;
            // Asking only for the bytes still lacking keeps the read inside the buffer.
            const ssize_t n = read(pty.MasterFd(), request + have, sizeof request - have);
            if (n <= 0)
                continue;
            have += static_cast<std::size_t>(n);
            if (have == sizeof request) {
                have = 0;
                [[maybe_unused]] const ssize_t w =
                    write(pty.MasterFd(), kProbeReply.data(), kProbeReply.size());
            }
        }
    });

    constexpr int kRounds = 1000;
    std::vector<double> micros;
    micros.reserve(kRounds);
    int failures = 0;
    for (int i = 0; i < kRounds; ++i) {
        uint8_t reply[kProbeReply.size()] = {};
        const auto start = std::chrono::steady_clock::now();
        WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()));
        const int got = ReadPort(reply, static_cast<int>(sizeof reply));
        const auto end = std::chrono::steady_clock::now();
        // Adds 1 for a reply that is not the full 6 bytes; its time still counts in the figures.
        failures += got != static_cast<int>(sizeof reply);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // The flag must be cleared before the join, and the join must come before main returns,
    // because the thread uses the pseudo-terminal and these locals by reference.
    running = false;
    farSide.join();
    ClosePort();

    // Sorting turns ranks into indexes: of 1000 times, 500 gives the median, 950 the p95 and the
    // last the maximum.
    std::sort(micros.begin(), micros.end());
    std::printf("link round trip, write 5 / read 6, %d rounds: median %.1f us, p95 %.1f us, "
                "max %.1f us, short replies %d\n",
                kRounds, micros[kRounds / 2], micros[kRounds * 95 / 100], micros.back(), failures);
    return failures == 0 ? 0 : 1;
}
