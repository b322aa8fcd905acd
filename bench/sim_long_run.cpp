// The simulated device under a long back-to-back run at 115200 bit/s: exchanges per second,
// and the heap and resident memory the device holds, with its frame record bounded and,
// for comparison, unbounded. The tool's side moves bytes on the port's descriptor itself,
// so the figures are the device's, not the link's wait for each request's line time.

#include "link/serial_port.h"
#include "protocol/commands.h"
#include "protocol/plain_frame.h"
#include "protocol/text_number.h"
#include "sim/zarq_device.h"
#include "tests/support/fd_io.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <optional>
#include <string>

namespace {

constexpr int kRate = 115200;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

std::size_t HeapBytes() {
    return mallinfo2().uordblks;
}

// Runs `exchanges` play commands one after the other; false when one went unanswered.
bool Run(std::size_t exchanges, std::size_t recordLimit, const std::string& label) {
    ZarqOptions options;
    options.rate = kRate;
    options.frameRecordLimit = recordLimit;
    ZarqDevice device(options);
    if (!device.Start() || OpenPort(device.SlavePath().c_str(), kRate) != 1) {
        std::fprintf(stderr, "cannot set up the simulated device\n");
        return false;
    }
    const Bytes request = BuildPlainFrame(1, CMD_PLAY, std::array<uint8_t, 1>{3});
    const Bytes expected = BuildPlainFrame(1, CMD_PLAY, std::array<uint8_t, 1>{0});
    const std::size_t heapBefore = HeapBytes();
    const long residentBefore = ResidentKiB();
    std::size_t lost = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < exchanges; ++i) {
        lost +=
            !WriteAll(g_hPort.Fd(), request) || ReadUpTo(g_hPort.Fd(), expected.size()) != expected;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double heapGrowth = static_cast<double>(HeapBytes()) - static_cast<double>(heapBefore);
    std::printf("%s: %zu exchanges in %.2f s (%.0f a second), lost %zu, frames received %zu, "
                "recorded %zu; heap %+.0f bytes (%.1f a request), resident %+ld KiB\n",
                label.c_str(), exchanges, seconds, static_cast<double>(exchanges) / seconds, lost,
                device.FrameCount(), device.Frames().size(), heapGrowth,
                heapGrowth / static_cast<double>(exchanges), ResidentKiB() - residentBefore);
    ClosePort();
    return lost == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<int> count = argc > 1 ? ParseWholeNumber(argv[1], 1, INT_MAX) : 100'000;
    if (!count) {
        std::fprintf(stderr, "usage: %s [EXCHANGES], a whole number from 1 on\n", argv[0]);
        return 2;
    }
    const auto exchanges = static_cast<std::size_t>(*count);
    const std::size_t limit = ZarqOptions{}.frameRecordLimit;
    bool ok = Run(exchanges, limit, "record of the newest " + std::to_string(limit) + " frames");
    ok = Run(exchanges, std::numeric_limits<std::size_t>::max(), "record of every frame") && ok;
    return ok ? 0 : 1;
}
