#include "segment_list.h"

#include "text_number.h"

#include <algorithm>
#include <vector>

namespace {

uint8_t SegmentByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, kFirstSegment, kLastSegment));
}

std::vector<std::string_view> BlankSeparatedTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    for (;;) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return tokens;
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find(' '), text.size());
        tokens.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
}

} // namespace

Bytes ParseSegmentList(std::string_view text) {
    const std::vector<std::string_view> tokens = BlankSeparatedTokens(text);
    Bytes segments;
    for (std::size_t i = 0; i < tokens.size() && segments.size() < kMaxSegments; ++i) {
        const int number = TextToInt(tokens[i]);
        // A number below 1 inside the list still plays segment 1; at the end it is dropped.
        if (i + 1 == tokens.size() && number < kFirstSegment)
            break;
        segments.push_back(SegmentByte(number));
    }
    return segments;
}
