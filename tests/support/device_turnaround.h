#pragma once
// A test device answers as a unit on a real line does: not before the request could have
// arrived whole, a turnaround has passed and the reply could have been carried. The tool
// takes what arrives sooner as stale.

#include "link/line_drain.h"

#include <chrono>
#include <cstddef>
#include <thread>

inline constexpr std::chrono::milliseconds kDeviceTurnaround{5};

// How long after a request of `requestBytes` began to leave at `rate` bit/s a unit's reply of
// `replyBytes` can have come whole: the request's line time, a turnaround, the reply's line
// time. A test device that writes its reply at once writes it then.
inline std::chrono::microseconds AsADeviceWould(std::size_t requestBytes, std::size_t replyBytes,
                                                int rate) {
    return DrainTime(static_cast<int>(requestBytes), rate) + kDeviceTurnaround +
           DrainTime(static_cast<int>(replyBytes), rate);
}

// Waits that long, on the device's side, from the moment the request came.
inline void WaitAsADeviceWould(std::size_t requestBytes, std::size_t replyBytes, int rate) {
    std::this_thread::sleep_for(AsADeviceWould(requestBytes, replyBytes, rate));
}
