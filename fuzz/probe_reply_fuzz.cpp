// The probe test against any reply, hang-up, error and time-out.

#include "fuzz/fuzz_port.h"
#include "protocol/plain_frame.h"

#include <algorithm>

using std::chrono::milliseconds;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    ScriptedFarSide farSide(in);
    const FuzzPort port(farSide);
    const bool identified = ReceiveProbeReply() == ProbeReply::Identified;
    // A 5 ms pause, then one read of 6 bytes within 106 ms.
    port.CheckExchange(milliseconds(5 + 106) + kTransferSlack);

    // The pause watches the input, so more than six bytes may have been taken: the first six
    // are the reply.
    const Bytes probeReply(kProbeReply.begin(), kProbeReply.end());
    const Bytes& consumed = farSide.Consumed();
    const Bytes firstSix(consumed.begin(),
                         consumed.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(consumed.size(), kProbeReply.size())));
    Check(identified == (firstSix == probeReply),
          "identified exactly when the first six bytes taken are the probe reply");
    // Six right bytes that came before the time-out and before any failure are taken.
    const std::optional<PortIo::Clock::time_point> whole = farSide.ArrivedBy(kProbeReply.size());
    const std::optional<PortIo::Clock::time_point> failure = farSide.FirstFailure();
    const auto readFrom = ScriptedFarSide::Start() + milliseconds(5);
    if (whole && *whole < ScriptedFarSide::Start() + milliseconds(5 + 105) &&
        farSide.FirstBytes(kProbeReply.size()) == probeReply &&
        (!failure || *failure > std::max(*whole, readFrom)))
        Check(identified, "a probe reply that came in time identifies the device");
    return 0;
}
