#include "plain_frame.h"

#include "link/serial_port.h"
#include "reply_window.h"

#include <chrono>

namespace {

constexpr auto kHuntPause = std::chrono::milliseconds(1);
constexpr auto kProbePause = std::chrono::milliseconds(5);

} // namespace

Bytes ReadPlainReply(int tries) {
    const ReplyWindow window(ReplyKind::ShortReply);
    std::array<uint8_t, kShortReplySize> buffer{};
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (ReadPort(buffer.data(), 1) == 1 && buffer[0] == kStartByte) {
            // One read, not a loop: if it brings 2 bytes, the caller gets a 3-byte reply, which
            // IsShortReplyTo refuses by its size.
            const int rest = ReadPort(buffer.data() + 1, static_cast<int>(kShortReplySize - 1));
            if (rest < 0)
                return {};
            return Bytes(buffer.begin(), buffer.begin() + 1 + rest);
        }
        PauseLine(kHuntPause);
    }
    return {};
}

bool IsShortReplyTo(const Bytes& request, const Bytes& reply) {
    // Both sizes are settled first because bytes up to index 3 are read from each.
    if (request.size() < kPlainHeaderSize || reply.size() != kShortReplySize)
        return false;
    return reply[0] == kStartByte && reply[1] == request[1] && reply[2] == kShortReplySize &&
           reply[3] == request[3] &&
           reply.back() == PlainFrameSum(reply.data(), static_cast<int>(reply.size() - 1));
}

ProbeReply ReceiveProbeReply() {
    const ReplyWindow window(ReplyKind::Probe);
    PauseLine(kProbePause);
    std::array<uint8_t, kProbeReply.size()> buffer{};
    // Bytes that did not come stay zero and fail the comparison.
    const int count = ReadPort(buffer.data(), static_cast<int>(buffer.size()));
    if (buffer == kProbeReply)
        return ProbeReply::Identified;
    return count > 0 ? ProbeReply::Other : ProbeReply::None;
}
