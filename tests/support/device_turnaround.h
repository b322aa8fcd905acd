#pragma once
// A test device answers as a unit on a real line does: not before the request could have
// arrived whole and a turnaround has passed. The tool takes what arrives sooner as stale.

#include "link/line_drain.h"

#include <chrono>
#include <cstddef>
#include <thread>

inline constexpr std::chrono::milliseconds kDeviceTurnaround{5};

// Waits, on the device's side, from the moment a request of `requestBytes` came at `rate`
// bit/s until a unit could answer it.
inline void WaitAsADeviceWould(std::size_t requestBytes, int rate) {
    std::this_thread::sleep_for(DrainTime(static_cast<int>(requestBytes), rate) +
                                kDeviceTurnaround);
}
