// The start-byte hunt against any reply, hang-up, error and time-out.

#include "fuzz/fuzz_port.h"
#include "link/serial_port.h"
#include "protocol/plain_frame.h"

#include <algorithm>

using std::chrono::milliseconds;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int tries = 1 + in.Byte() % 10;
    ScriptedFarSide farSide(in);
    const FuzzPort port(farSide);
    const Bytes reply = ReadPlainReply(tries);
    // Each try reads one byte within 101 ms and pauses 1 ms; the rest takes up to 105 ms.
    port.CheckExchange(tries * (milliseconds(101 + 1) + kTransferSlack) + milliseconds(105) +
                       kTransferSlack);

    // The pauses between tries watch the input, so bytes after those the hunt looked at (one a
    // try that got one) may have been taken.
    const Bytes& read = farSide.Consumed();
    const auto start = std::ranges::find(read, kStartByte);
    if (!reply.empty()) {
        Check(reply[0] == kStartByte && reply.size() <= kShortReplySize, "a reply starts with F0");
        Check(static_cast<std::size_t>(read.end() - start) >= reply.size() &&
                  std::equal(reply.begin(), reply.end(), start),
              "the reply is the bytes from the first F0 on");
    }
    // A start byte that came in the first try's time is found.
    const std::optional<PortIo::Clock::time_point> firstCame = farSide.ArrivedBy(1);
    const std::optional<PortIo::Clock::time_point> failure = farSide.FirstFailure();
    if (firstCame && *firstCame < ScriptedFarSide::Start() + milliseconds(100) &&
        farSide.FirstBytes(1) == Bytes{kStartByte} && (!failure || *failure > *firstCame))
        Check(!reply.empty() || PortLineLost(), "a start byte that came in time is found");
    return 0;
}
