#include "config_exchange_fuzz.h"

#include "protocol/plain_frame.h"

#include <algorithm>

bool CheckConfigExchange(const ScriptedFarSide& farSide, const FuzzPort& port, const Bytes& request,
                         std::size_t size, uint8_t command) {
    // The write of the request, then one read of the reply, each within n + 100 ms.
    port.CheckExchange(std::chrono::milliseconds(request.size() + 100 + size + 100) +
                       2 * kTransferSlack);
    const Bytes& written = farSide.Written();
    Check(written.size() <= request.size() &&
              std::equal(written.begin(), written.end(), request.begin()),
          "the request goes out as built, in order");
    const Bytes read = ReplyRead(farSide, request);
    // Bytes read on to tell an echo apart are no part of the reply: at most the request's size.
    Check(read.size() <= size + request.size(), "one read of the reply's size");
    return read.size() >= size && read[0] == kStartByte && read[2] == size && read[3] == command &&
           read[size - 1] == PlainFrameSum(read.data(), static_cast<int>(size - 1));
}

Bytes ReplyRead(const ScriptedFarSide& farSide, const Bytes& request) {
    const Bytes& consumed = farSide.Consumed();
    const bool echoed = consumed.size() >= request.size() &&
                        std::equal(request.begin(), request.end(), consumed.begin());
    return Bytes(consumed.begin() + static_cast<std::ptrdiff_t>(echoed ? request.size() : 0),
                 consumed.end());
}
