#include "protocol/plain_frame.h"
#include "protocol/segment_list.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SegmentCase {
    const char* name;
    std::string text;
    Bytes segments;
};

class SegmentListTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentListTest, ReadsBlankSeparatedNumbers) {
    EXPECT_EQ(ParseSegmentList(GetParam().text), GetParam().segments);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SegmentListTest,
    ::testing::Values(
        SegmentCase{"Three", "1 2 3", {1, 2, 3}}, SegmentCase{"Empty", "", {}},
        // A run of blanks is one separator, and the ends are trimmed: no
        // segment 1 appears that nobody typed.
        SegmentCase{"TwoBlanks", "3  5", {3, 5}}, SegmentCase{"LeadingBlank", " 7", {7}},
        SegmentCase{"TrailingBlanks", "1 2   ", {1, 2}}, SegmentCase{"OnlyBlanks", "     ", {}},
        SegmentCase{"AboveTheLastIs128", "200", {128}}, SegmentCase{"ZeroAloneIsNothing", "0", {}},
        SegmentCase{"ZeroInsideIsOne", "0 5", {1, 5}},
        SegmentCase{"NegativeLastDropped", "4 -3", {4}},
        SegmentCase{"CommaIsNoSeparator", "3,4", {3}}, SegmentCase{"TabIsNoSeparator", "3\t4", {3}},
        SegmentCase{"JunkInsideIsOne", "2 x 9", {2, 1, 9}},
        SegmentCase{"HugeIs128", std::string(40, '9') + " 1", {128, 1}}),
    CaseName());

TEST(SegmentList, StopsWhereAPlayFrameIsFull) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += std::to_string(i % 128 + 1) + ' ';
    const Bytes segments = ParseSegmentList(text);
    ASSERT_EQ(segments.size(), kMaxSegments);
    EXPECT_EQ(segments.back(), kMaxSegments);
    const Bytes frame = BuildPlainFrame(1, 0x04, segments);
    EXPECT_EQ(frame.size(), 128u);
    EXPECT_EQ(frame[2], 128);
}

} // namespace
