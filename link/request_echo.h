#pragma once
// Telling a request's echo apart from other input: a line that gives back what is sent (a
// two-wire RS-485 adapter without echo suppression, a loopback plug) returns the request's own
// bytes as they go out, and no device answers before it has the whole request.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

// Input found this soon after a request left holds no reply: well below any device's
// turnaround. Found later (the process was held up), its newest bytes may be one.
inline constexpr std::chrono::milliseconds kEarlyCheckSlack{3};

// How many of the newest bytes found `lateBy` after a request left can be its reply's: as
// many as the line carries at `baud` bit/s in that time (all of them at an unknown rate),
// none within kEarlyCheckSlack.
std::size_t ReplyRoom(std::chrono::nanoseconds lateBy, int baud);

// What had arrived by the time a request left, in three runs: bytes ahead of the echo, the
// echo (the whole request, or the start of it that has come so far), and bytes after it.
struct EarlyInput {
    std::size_t ahead = 0; // all of the input when it holds no echo
    std::size_t echo = 0;
};

// Finds the request's echo in `early`: the first whole copy of `request`; else, when
// `partialEcho`, the longest end of `early` that is how the request begins.
EarlyInput SplitEarlyInput(std::span<const uint8_t> early, std::span<const uint8_t> request,
                           bool partialEcho);
