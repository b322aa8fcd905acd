/*
 * Reads the text one character at a time, building a number digit by digit and storing it when a
 * blank or the end of the text closes it. ReadCharacter folds full-width forms into plain kinds
 * and tells how many bytes to drop. The first thing that breaks the rule discards the whole list.
 */
#include "segment_list.h"

#include <array>

namespace {

// A character of the text as the segment rule sees it.
enum class Kind { Blank, Digit, Other };

struct Character {
    Kind kind;
    int digit; // the value of a digit
    std::size_t size; // bytes of UTF-8
};

// U+3000 and U+FF10..U+FF19 in UTF-8.
constexpr std::array<uint8_t, 3> kFullWidthSpace{0xE3, 0x80, 0x80};
constexpr uint8_t kFullWidthLead = 0xEF, kFullWidthDigitSecond = 0xBC, kFullWidthZeroLast = 0x90;

Character ReadCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const char c = text.front();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return {Kind::Blank, 0, 1};
    if (c >= '0' && c <= '9')
        return {Kind::Digit, c - '0', 1};
    if (text.size() >= 3) {
        if (byte(0) == kFullWidthSpace[0] && byte(1) == kFullWidthSpace[1] &&
            byte(2) == kFullWidthSpace[2])
            return {Kind::Blank, 0, 3};
        // EF BC 91 is the full-width 1: 0x91 - 0x90 = 1.
        if (byte(0) == kFullWidthLead && byte(1) == kFullWidthDigitSecond &&
            byte(2) >= kFullWidthZeroLast && byte(2) <= kFullWidthZeroLast + 9)
            return {Kind::Digit, byte(2) - kFullWidthZeroLast, 3};
    }
    return {Kind::Other, 0, 1};
}

} // namespace

std::optional<Bytes> ParseSegmentList(std::string_view text) {
    Bytes segments;
    int number = 0;
    bool inNumber = false;
    // Stores nothing when no number is open, which makes runs of blanks harmless. A closing number
    // is refused when it is 0 or would be the 124th.
    const auto endNumber = [&] {
        if (inNumber && (number < kFirstSegment || segments.size() == kMaxSegments))
            return false;
        if (inNumber)
            segments.push_back(static_cast<uint8_t>(number));
        inNumber = false;
        number = 0;
        return true;
    };
    while (!text.empty()) {
        const Character character = ReadCharacter(text);
        text.remove_prefix(character.size);
        if (character.kind == Kind::Other)
            return std::nullopt;
        if (character.kind == Kind::Blank) {
            if (!endNumber())
                return std::nullopt;
            continue;
        }
        // Beyond 128 already: no more digits can bring it back, and none can overflow.
        number = number * 10 + character.digit;
        // The number was at most 128 before this digit, so it is at most 1289 here.
        if (number > kLastSegment)
            return std::nullopt;
        inNumber = true;
    }
    // The last number may have no blank after it, so it is closed here: "12 3" stores 12 in the
    // loop and 3 now.
    if (!endNumber())
        return std::nullopt;
    return segments;
}
