/*
 * Accepts one decimal number between optional blanks and nothing else; text left over, overflow
 * and a value outside min to max are all refused alike.
 */
#include "text_number.h"

#include <charconv>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int> ParseWholeNumber(std::string_view text, int min, int max) {
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    if (!IsDigit(text.front()))
        return std::nullopt; // from_chars would take a minus sign
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12x" from_chars succeeds but stops at the x, so the end has to be compared too.
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}
