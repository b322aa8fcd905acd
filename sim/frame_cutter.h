#pragma once
// Cuts the bytes the device receives into request frames, as a device's receiver does. Time
// is passed in, never read, so the cutting can be driven without a clock.
//
// A frame ends as soon as it is a whole request by its own framing (WholeRequestLength);
// otherwise after a silence of max(3.5 character times, 5 ms) counted from the arrival of its
// last byte, at a change of the far side's line speed, or at kMaxFrameSize bytes.

#include "protocol/bytes.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Longer than any frame of either protocol: a stream without pauses is cut here.
inline constexpr std::size_t kMaxFrameSize = 512;

struct ReceivedFrame {
    Bytes bytes;
    int lineSpeed = -1; // the far side's rate while the frame arrived, bit/s
    friend bool operator==(const ReceivedFrame&, const ReceivedFrame&) = default;
};

// The silence that ends a frame at `lineSpeed` bit/s.
std::chrono::steady_clock::duration FrameGap(int lineSpeed);

class FrameCutter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Bytes that arrived at `at` while the far side was at `lineSpeed`; the frames they
    // complete, oldest first.
    std::vector<ReceivedFrame> Take(std::span<const uint8_t> bytes, int lineSpeed, TimePoint at);

    // When the silence after the pending bytes ends their frame; empty when none are pending.
    std::optional<TimePoint> SilenceEnd() const;

    // The pending frame when its silence has ended by `now`.
    std::optional<ReceivedFrame> CutAtSilence(TimePoint now);

private:
    ReceivedFrame m_pending;
    TimePoint m_lastArrival;
};
