#pragma once
// The wait for a write to have left a serial line, shared by the serial backends; each asks
// its own driver for the output queue and sleeps on its own clock.

#include <algorithm>
#include <chrono>

// How long `bytes` take on the line at `baud` bit/s, 8-N-1 (ten bit times a byte), and at
// least the shortest wait worth a sleep.
inline std::chrono::microseconds DrainTime(int bytes, int baud) {
    constexpr int kBitsPerByte = 10; // start, 8 data, stop
    constexpr std::chrono::microseconds kShortestDrainWait(100);
    if (bytes <= 0 || baud <= 0)
        return kShortestDrainWait;
    return std::max(std::chrono::microseconds(static_cast<long long>(bytes) * kBitsPerByte *
                                              1'000'000 / baud),
                    kShortestDrainWait);
}

// A write returns once the driver has the bytes; a reply window must not start while the
// request is still on the wire. The driver's count (`queued()`, -1 when it cannot tell)
// leaves out what an adapter holds in its own buffer, and no byte leaves sooner than its line
// time, so both are awaited: the n bytes written at `start`, never past `deadline`.
template <class TimePoint, class Queued, class Now, class Sleep>
void WaitUntilSent(int n, int baud, TimePoint start, TimePoint deadline, Queued queued, Now now,
                   Sleep sleep) {
    using Duration = typename TimePoint::duration;
    const TimePoint onTheWire = start + DrainTime(n, baud);
    for (;;) {
        const int inQueue = queued();
        const TimePoint at = now();
        const Duration wait = inQueue > 0 ? Duration(DrainTime(inQueue, baud)) : onTheWire - at;
        if (wait <= Duration::zero() || at >= deadline)
            return;
        sleep(std::min<Duration>(wait, deadline - at));
    }
}
