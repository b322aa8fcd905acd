// The Modbus reply test against any reply, hang-up, error and time-out.

#include "fuzz/fuzz_port.h"
#include "protocol/modbus_rtu.h"

using std::chrono::milliseconds;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // The CRC adds two bytes, so six input bytes make a full request of 8. An input of three gives
    // a request of 5 and an empty script, and the reply must then stay empty.
    const std::span<const uint8_t> head = in.Take(kModbusFrameSize - 2);
    const Bytes request = WithCrc16(Bytes(head.begin(), head.end()));
    ScriptedFarSide farSide(in);
    const FuzzPort port(farSide);
    const Bytes reply = ReadModbusReply(request);
    // One read of 8 bytes within 108 ms.
    port.CheckExchange(milliseconds(8 + 100) + kTransferSlack);

    Check(farSide.Consumed().size() <= kModbusFrameSize, "the reply test reads eight bytes");
    Check(reply.empty() || reply == request, "a reply is the echo of the request");
    Check(reply.empty() != (request.size() == kModbusFrameSize && farSide.Consumed() == request),
          "the echo is taken exactly when it was read whole");
    const std::optional<PortIo::Clock::time_point> whole = farSide.ArrivedBy(kModbusFrameSize);
    const std::optional<PortIo::Clock::time_point> failure = farSide.FirstFailure();
    // The limit of 107 ms stays clear of the read's own deadline at 108 ms. A failure at the same
    // instant as the last byte also rules the case out, because Poll then shows both at once.
    if (request.size() == kModbusFrameSize && whole &&
        *whole < ScriptedFarSide::Start() + milliseconds(107) &&
        farSide.FirstBytes(kModbusFrameSize) == request && (!failure || *failure > *whole))
        Check(!reply.empty(), "an echo that came in time is taken");
    return 0;
}
