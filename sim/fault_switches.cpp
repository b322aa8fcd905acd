/*
 * Spoils a finished reply in a fixed order, so that switches combine predictably: a zeroed reply
 * with a corrupted checksum ends in FF, and an empty reply can still gain filler.
 */
#include "fault_switches.h"

#include <algorithm>

namespace {

std::size_t FillerCount(int wanted) {
    return static_cast<std::size_t>(std::clamp(wanted, 0, kMaxFillerBytes));
}

} // namespace

Bytes ApplyFaults(Bytes reply, const FaultSwitches& faults) {
    if (faults.zeroReply)
        std::ranges::fill(reply, uint8_t{0});
    if (faults.corruptChecksum && !reply.empty())
        reply.back() ^= 0xFF;
    // A count not below the reply's size leaves it whole.
    if (faults.truncateTo >= 0 && static_cast<std::size_t>(faults.truncateTo) < reply.size())
        reply.resize(static_cast<std::size_t>(faults.truncateTo));
    reply.insert(reply.begin(), FillerCount(faults.strayBytes), kFillerByte);
    reply.insert(reply.end(), FillerCount(faults.trailingBytes), kFillerByte);
    if (faults.staleWriteAck)
        reply.insert(reply.end(), kStaleWriteAck.begin(), kStaleWriteAck.end());
    return reply;
}
