#include "plain_frame.h"

#include "link/serial_port.h"

#include <chrono>

namespace {

constexpr auto kHuntPause = std::chrono::milliseconds(1);
constexpr auto kProbePause = std::chrono::milliseconds(5);

} // namespace

Bytes ReadPlainReply(int tries) {
    std::array<uint8_t, kShortReplySize> buffer{};
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (ReadPort(buffer.data(), 1) == 1 && buffer[0] == kStartByte) {
            const int rest = ReadPort(buffer.data() + 1, static_cast<int>(kShortReplySize - 1));
            if (rest < 0)
                return {};
            return Bytes(buffer.begin(), buffer.begin() + 1 + rest);
        }
        PauseLine(kHuntPause);
    }
    return {};
}

bool ReceiveProbeReply() {
    PauseLine(kProbePause);
    std::array<uint8_t, kProbeReply.size()> buffer{};
    // The count is not needed: bytes that did not come stay zero and fail the comparison.
    ReadPort(buffer.data(), static_cast<int>(buffer.size()));
    return buffer == kProbeReply;
}
