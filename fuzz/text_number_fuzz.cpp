// The strict device ID from any typed text.

#include "fuzz/fuzz_input.h"
#include "protocol/config_block.h"
#include "protocol/text_number.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Digits only between blanks and tabs, worth at most 255 once leading zeros are gone.
std::optional<uint8_t> DeviceIdOracle(std::string_view text) {
    // Only these two count as blanks here; a line break, unlike in a segment list, makes the text
    // no ID.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // Blank text ends up empty and is refused here, as all_of alone would accept it. A blank
    // between digits ("1 2") fails too.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The last digit stays, so "000" is the valid ID 0 and "0255" becomes "255".
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    // With three digits at most, stoi sees no more than 999 and cannot throw.
    if (text.size() > 3)
        return std::nullopt;
    const int value = std::stoi(std::string(text));
    if (value > 255)
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Compares optionals, so both must refuse the text or both must give the same number.
    Check(ParseDeviceId(text) == DeviceIdOracle(text),
          "a device ID is a whole number 0..255 with blanks around it, or none");
    return 0;
}
