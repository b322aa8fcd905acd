/*
 * Checks the building of plain frames, their sum, and the test whether a short reply belongs to a
 * request. A frame is F0, address, length, command, data and sum; the length counts the whole
 * frame, so it is five plus the data bytes. The sum is the low byte of the total of what stands
 * before it. The expected bytes are literals apart from the probe request, so a change of layout
 * shows up here.
 */
#include "protocol/commands.h"
#include "protocol/plain_frame.h"

#include "case_name.h"

#include <gtest/gtest.h>

namespace {

struct FrameCase {
    const char* name;
    uint8_t address;
    uint8_t command;
    Bytes data;
    Bytes frame;
};

class BuildPlainFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(BuildPlainFrameTest, GivesTheFrame) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(BuildPlainFrame(c.address, c.command, c.data), c.frame);
}

// Worked sums: stop gives F0+01+05+0A = 0x100, so its sum byte is 00, and play with segments 1, 2,
// 3 gives 0x103, so 03. The data bytes are raw values: segment 128 is the single byte 80.
INSTANTIATE_TEST_SUITE_P(
    Frames, BuildPlainFrameTest,
    ::testing::Values(
        FrameCase{"SumWrapsToZero", 1, CMD_STOP, {}, {0xF0, 0x01, 0x05, 0x0A, 0x00}},
        FrameCase{"PlayThreeSegments",
                  1,
                  CMD_PLAY,
                  {1, 2, 3},
                  {0xF0, 0x01, 0x08, 0x04, 0x01, 0x02, 0x03, 0x03}},
        FrameCase{"PlayNoSegment", 1, CMD_PLAY, {}, {0xF0, 0x01, 0x05, 0x04, 0xFA}},
        FrameCase{"PlaySegment128", 1, CMD_PLAY, {0x80}, {0xF0, 0x01, 0x06, 0x04, 0x80, 0x7B}},
        FrameCase{"Pause", 1, CMD_PAUSE, {}, {0xF0, 0x01, 0x05, 0x09, 0xFF}},
        FrameCase{"LoopPlay200", 1, CMD_LOOP_PLAY, {0xC8}, {0xF0, 0x01, 0x06, 0x0B, 0xC8, 0xCA}},
        FrameCase{"LoopPlayZero", 1, CMD_LOOP_PLAY, {0x00}, {0xF0, 0x01, 0x06, 0x0B, 0x00, 0x02}},
        FrameCase{"Probe", 0, CMD_PROBE, {}, {kProbeRequest.begin(), kProbeRequest.end()}},
        FrameCase{"ReadConfig", 0, CMD_READ_CONFIG, {}, {0xF0, 0x00, 0x05, 0x02, 0xF7}}),
    CaseName());

// 300 data bytes would make a frame of 305, which a length byte would show as 49. The data is cut
// to 250 instead, and the sum covers the 254 bytes that are really in the frame.
TEST(BuildPlainFrame, CutsDataSoTheLengthByteHoldsTheSize) {
    const Bytes data(300, 0x01);
    const Bytes frame = BuildPlainFrame(1, CMD_PLAY, data);
    ASSERT_EQ(frame.size(), 255u);
    EXPECT_EQ(frame[2], 0xFF);
    EXPECT_EQ(frame.back(), PlainFrameSum(frame.data(), 254));
}

// A count of zero or less adds nothing and gives 0.
TEST(PlainFrameSum, AddsWithWrapAround) {
    const uint8_t probe[] = {0xF0, 0x00, 0x05, 0x00};
    const uint8_t stop[] = {0xF0, 0x01, 0x05, 0x0A};
    EXPECT_EQ(PlainFrameSum(probe, 4), 0xF5);
    EXPECT_EQ(PlainFrameSum(stop, 4), 0x00);
    EXPECT_EQ(PlainFrameSum(probe, 0), 0);
    EXPECT_EQ(PlainFrameSum(probe, -1), 0);
}

struct ShortReplyCase {
    const char* name;
    Bytes reply;
    bool belongs;
};

class ShortReplyTest : public ::testing::TestWithParam<ShortReplyCase> {};

// The reply to F0 01 06 04 03 FE (play segment 3 at address 1).
TEST_P(ShortReplyTest, BelongsOnlyWithItsAddressCommandAndSum) {
    const Bytes play{0xF0, 0x01, 0x06, 0x04, 0x03, 0xFE};
    EXPECT_EQ(IsShortReplyTo(play, GetParam().reply), GetParam().belongs);
}

// The frames with another address, command or length carry a right sum of their own, such as
// F0+02+06+04+00 = FC, so the field under test alone makes them fail. The data byte is not
// compared: 07 with its sum 02 (0x102) is taken like 00.
INSTANTIATE_TEST_SUITE_P(
    Replies, ShortReplyTest,
    ::testing::Values(ShortReplyCase{"Acknowledged", {0xF0, 0x01, 0x06, 0x04, 0x00, 0xFB}, true},
                      ShortReplyCase{"OtherDataByte", {0xF0, 0x01, 0x06, 0x04, 0x07, 0x02}, true},
                      ShortReplyCase{"WrongSum", {0xF0, 0x01, 0x06, 0x04, 0x00, 0xFC}, false},
                      ShortReplyCase{"OtherAddress", {0xF0, 0x02, 0x06, 0x04, 0x00, 0xFC}, false},
                      ShortReplyCase{"OtherCommand", {0xF0, 0x01, 0x06, 0x09, 0x00, 0x00}, false},
                      ShortReplyCase{"OtherLength", {0xF0, 0x01, 0x07, 0x04, 0x00, 0xFC}, false},
                      ShortReplyCase{"FiveBytes", {0xF0, 0x01, 0x06, 0x04, 0x00}, false},
                      ShortReplyCase{"Nothing", {}, false}),
    CaseName());

} // namespace
