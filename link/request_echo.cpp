/*
 * Decides by arithmetic and byte comparison, with no state kept between calls, which early bytes
 * may be a reply and which are the request coming back.
 */
#include "request_echo.h"

#include <algorithm>
#include <limits>

std::size_t ReplyRoom(std::chrono::nanoseconds lateBy, int baud) {
    if (lateBy <= kEarlyCheckSlack)
        return 0;
    if (baud <= 0)
        return std::numeric_limits<std::size_t>::max();
    constexpr long long kBitsPerByte = 10; // start, 8 data, stop
    const long long byteNs = kBitsPerByte * 1'000'000'000 / baud;
    // Rounds up, so a byte partly through counts: at 9600 bit/s a byte takes 1,041,666 ns, and 5
    // ms gives 5.
    return static_cast<std::size_t>((lateBy.count() + byteNs - 1) / byteNs);
}

EarlyInput SplitEarlyInput(std::span<const uint8_t> early, std::span<const uint8_t> request,
                           bool partialEcho) {
    if (request.empty())
        return {early.size(), 0};
    const auto whole = std::search(early.begin(), early.end(), request.begin(), request.end());
    if (whole != early.end())
        return {static_cast<std::size_t>(whole - early.begin()), request.size()};
    // Starts one byte short of the request, as a whole copy is already ruled out: request 01 03 00
    // and early FF 01 03 give 1 ahead, 2 echo.
    if (partialEcho)
        for (std::size_t k = std::min(early.size(), request.size() - 1); k > 0; --k)
            if (std::equal(early.end() - static_cast<std::ptrdiff_t>(k), early.end(),
                           request.begin()))
                return {early.size() - k, k};
    return {early.size(), 0};
}
