/*
 * Checks how a typed list of segment numbers becomes the data bytes of a play frame. A text gives
 * either the whole list or nothing: one bad number refuses all of it, while a blank text is a
 * valid empty list. The last test takes the longest list on to BuildPlainFrame to tie the limit to
 * the frame size.
 */
#include "protocol/plain_frame.h"
#include "protocol/segment_list.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct SegmentCase {
    const char* name;
    std::string text;
    std::optional<Bytes> segments; // nothing: refused, nothing is sent
};

class SegmentListTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentListTest, TakesOnlyWholeNumbersFrom1To128) {
    EXPECT_EQ(ParseSegmentList(GetParam().text), GetParam().segments);
}

// Left without a value on purpose, which is what a refusal looks like; Bytes{} would mean an empty
// list.
const std::optional<Bytes> kRefused;

// Separators may be mixed, as in "\r\n", and the full-width space U+3000 counts as one, but the
// no-break space U+00A0 does not. Leading zeros are taken, so "0128" is 128.
INSTANTIATE_TEST_SUITE_P(
    Texts, SegmentListTest,
    ::testing::Values(
        SegmentCase{"Three", "1 2 3", Bytes{1, 2, 3}}, SegmentCase{"Empty", "", Bytes{}},
        SegmentCase{"OnlyBlanks", "  \t ", Bytes{}},
        // A run of blanks is one separator, and the ends are trimmed.
        SegmentCase{"TwoBlanks", "3  5", Bytes{3, 5}}, SegmentCase{"LeadingBlank", " 7", Bytes{7}},
        SegmentCase{"TrailingBlanks", "1 2   ", Bytes{1, 2}},
        SegmentCase{"TabAndNewLineSeparate", "3\t4\n5\r\n6", Bytes{3, 4, 5, 6}},
        SegmentCase{"FullWidthSpaceSeparates", "3\u30005", Bytes{3, 5}},
        SegmentCase{"FullWidthDigits", "\uFF13 \uFF15\uFF10", Bytes{3, 50}},
        SegmentCase{"Bounds", "1 128 0128", Bytes{1, 128, 128}},
        SegmentCase{"AboveTheLast", "300", kRefused}, SegmentCase{"Zero", "0", kRefused},
        SegmentCase{"ZeroInside", "0 5", kRefused}, SegmentCase{"Negative", "-5 3", kRefused},
        SegmentCase{"Plus", "+5", kRefused}, SegmentCase{"Letters", "abc", kRefused},
        SegmentCase{"Comma", "3,4", kRefused}, SegmentCase{"Fraction", "3.0", kRefused},
        SegmentCase{"Emoji", "\U0001F600", kRefused},
        SegmentCase{"OtherUnicodeSpace", "3\u00A05", kRefused},
        SegmentCase{"Huge", std::string(40, '9') + " 1", kRefused}),
    CaseName());

// More numbers than a play frame holds are refused, not cut.
TEST(SegmentList, TakesAtMostAPlayFrameFull) {
    // The numbers run from 1 to 128 and start again, so the count alone can cause a refusal. The
    // blank after the last one is trimmed by the parser.
    const auto numbers = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += std::to_string(i % 128 + 1) + ' ';
        return text;
    };
    EXPECT_EQ(ParseSegmentList(numbers(kMaxSegments + 1)), std::nullopt);
    const std::optional<Bytes> segments = ParseSegmentList(numbers(kMaxSegments));
    ASSERT_TRUE(segments.has_value());
    ASSERT_EQ(segments->size(), kMaxSegments);
    // A frame has five bytes besides its data, so a size of 128 means 123 segments.
    const Bytes frame = BuildPlainFrame(1, 0x04, *segments);
    EXPECT_EQ(frame.size(), 128u);
    EXPECT_EQ(frame[2], 128);
}

} // namespace
