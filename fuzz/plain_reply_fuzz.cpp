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

    const Bytes& read = farSide.Consumed();
    Check(read.size() <= static_cast<std::size_t>(tries) + kShortReplySize - 1,
          "the hunt reads one byte a try and at most five after the start byte");
    const auto start = std::ranges::find(read, kStartByte);
    if (!reply.empty()) {
        Check(reply[0] == kStartByte && reply.size() <= kShortReplySize, "a reply starts with F0");
        Check(Bytes(start, read.end()) == reply, "the reply is the bytes from the first F0 on");
    } else {
        Check(start == read.end() || PortLineLost(),
              "a start byte that came is given up only on a lost line");
    }
    // A start byte that came in the first try's time is found.
    const std::optional<PortIo::Clock::time_point> first = farSide.ArrivedBy(1);
    const std::optional<PortIo::Clock::time_point> failure = farSide.FirstFailure();
    if (first && *first < ScriptedFarSide::Start() + milliseconds(100) &&
        farSide.FirstBytes(1) == Bytes{kStartByte} && (!failure || *failure > *first))
        Check(!reply.empty() || PortLineLost(), "a start byte that came in time is found");
    return 0;
}
