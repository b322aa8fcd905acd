#include "request_echo.h"

#include <algorithm>

EarlyInput SplitEarlyInput(std::span<const uint8_t> early, std::span<const uint8_t> request,
                           bool partialEcho) {
    if (request.empty())
        return {early.size(), 0};
    const auto whole = std::ranges::search(early, request);
    if (!whole.empty())
        return {static_cast<std::size_t>(whole.begin() - early.begin()), request.size()};
    if (partialEcho)
        for (std::size_t k = std::min(early.size(), request.size() - 1); k > 0; --k)
            if (std::ranges::equal(early.last(k), request.first(k)))
                return {early.size() - k, k};
    return {early.size(), 0};
}
