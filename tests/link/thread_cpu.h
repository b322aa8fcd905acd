#pragma once
// CPU time of the calling thread: what a loop that spins instead of waiting burns.

#include <chrono>
#include <ctime>

inline std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A waiting exchange uses well under a millisecond; one that spins through its time-out
// (100 ms and more) uses nearly all of it.
inline constexpr std::chrono::milliseconds kNoSpinCpuBound{40};
