#pragma once
// How long a write takes to leave a serial line.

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
