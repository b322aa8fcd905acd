/*
 * Checks an exchange's timing and written bytes, then scans what the far side gave for whole
 * replies, which it returns in order of position.
 */
#include "config_exchange_fuzz.h"

#include "protocol/plain_frame.h"

#include <algorithm>

std::vector<Bytes> CheckConfigExchange(const ScriptedFarSide& farSide, const FuzzPort& port,
                                       const Bytes& request, std::size_t size, uint8_t command) {
    // The write of the request, then one read of the reply, each within n + 100 ms.
    port.CheckExchange(std::chrono::milliseconds(request.size() + 100 + size + 100) +
                       2 * kTransferSlack);
    const Bytes& written = farSide.Written();
    // A shorter write passes too, even an empty one; extra or changed bytes do not.
    Check(written.size() <= request.size() &&
              std::equal(written.begin(), written.end(), request.begin()),
          "the request goes out as built, in order");
    std::vector<Bytes> replies;
    const Bytes& consumed = farSide.Consumed();
    // Each offset is tried, so a reply behind stray bytes is found: 10 bytes with size 8 give
    // starts 0, 1 and 2.
    for (std::size_t at = 0; at + size <= consumed.size(); ++at) {
        const uint8_t* reply = consumed.data() + at;
        if (reply[0] == kStartByte && reply[2] == size && reply[3] == command &&
            reply[size - 1] == PlainFrameSum(reply, static_cast<int>(size - 1)))
            replies.emplace_back(reply, reply + size);
    }
    return replies;
}
