// The segment list of a play command from any typed text, against an oracle that first
// turns full-width blanks and digits into ASCII ones.

#include "fuzz/fuzz_input.h"
#include "protocol/segment_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

// Walks the text byte by byte, except for two three-byte UTF-8 forms: E3 80 80 becomes a blank and
// EF BC 90..99 become '0'..'9'. Every other byte is kept, broken UTF-8 included, so that Oracle
// turns it down as a non-digit.
std::string Ascii(std::string_view text) {
    std::string ascii;
    while (!text.empty()) {
        if (text.starts_with("\xE3\x80\x80")) {
            ascii += ' ';
            text.remove_prefix(3);
        } else if (text.size() >= 3 && text.starts_with("\xEF\xBC") &&
                   static_cast<uint8_t>(text[2]) >= 0x90 && static_cast<uint8_t>(text[2]) <= 0x99) {
            // EF BC 93 gives '0' + (0x93 - 0x90), which is '3'.
            ascii += static_cast<char>('0' + (static_cast<uint8_t>(text[2]) - 0x90));
            text.remove_prefix(3);
        } else {
            const char c = text.front();
            ascii += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            text.remove_prefix(1);
        }
    }
    return ascii;
}

// One bad token discards the whole list, while empty or blank text gives an empty list, which is
// not the same as nullopt.
std::optional<Bytes> Oracle(std::string_view text) {
    const std::string ascii = Ascii(text);
    Bytes segments;
    std::size_t i = 0;
    while (i < ascii.size()) {
        if (ascii[i] == ' ') {
            ++i;
            continue;
        }
        // The last token has no blank after it; find then gives npos, which min cuts to the end of
        // the text.
        const std::size_t end = std::min(ascii.find(' ', i), ascii.size());
        std::string_view token = std::string_view(ascii).substr(i, end - i);
        i = end;
        for (const char c : token)
            if (c < '0' || c > '9')
                return std::nullopt;
        // Zeros go before the length is judged, so "0012" counts as "12"; "000" keeps one digit
        // for the range test.
        while (token.size() > 1 && token.front() == '0')
            token.remove_prefix(1);
        // At most three digits reach stoi, so it cannot overflow and throw.
        if (token.size() > 3)
            return std::nullopt;
        const int value = std::stoi(std::string(token));
        // The count is tested before the push: a list of exactly kMaxSegments passes and one more
        // number fails. Repeated numbers are kept, in typed order.
        if (value < kFirstSegment || value > kLastSegment || segments.size() == kMaxSegments)
            return std::nullopt;
        segments.push_back(static_cast<uint8_t>(value));
    }
    return segments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Bytes> segments = ParseSegmentList(text);
    Check(segments == Oracle(text), "blank-separated whole numbers 1..128, or nothing");
    if (segments)
        Check(ParseSegmentList("\t " + std::string(text) + "\xE3\x80\x80\n") == segments,
              "blanks around the list change nothing");
    return 0;
}
