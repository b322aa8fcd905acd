// The segment list of a play command from any typed text.

#include "fuzz/fuzz_input.h"
#include "protocol/segment_list.h"
#include "protocol/text_number.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

std::size_t TokenCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        count += text[i] != ' ' && (i == 0 || text[i - 1] == ' ');
    return count;
}

std::string WithWiderBlanks(std::string_view text) {
    std::string wider = "  ";
    for (const char c : text)
        wider += c == ' ' ? std::string("   ") : std::string(1, c);
    return wider + "  ";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Bytes segments = ParseSegmentList(text);
    Check(segments.size() <= kMaxSegments, "a play frame stays within its size");
    Check(std::ranges::all_of(segments,
                              [](uint8_t s) { return s >= kFirstSegment && s <= kLastSegment; }),
          "every number is a segment 1..128");
    const std::size_t tokens = TokenCount(text);
    const std::size_t wanted = std::min(tokens, kMaxSegments);
    Check(segments.size() == wanted || (segments.size() + 1 == wanted && tokens == wanted),
          "one segment a number, only a last one below 1 dropped");
    Check(ParseSegmentList(WithWiderBlanks(text)) == segments,
          "runs of blanks and blanks around the list change nothing");
    if (!segments.empty()) {
        std::string_view token = text.substr(text.find_first_not_of(' '));
        token = token.substr(0, token.find(' '));
        const int first = TextToInt(token);
        Check(segments[0] == std::clamp(first, kFirstSegment, kLastSegment),
              "the first number, clamped, is the first segment");
    }
    return 0;
}
