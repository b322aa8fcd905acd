/*
 * Pins the configuration block byte by byte in its two forms: unified, with one set of input
 * settings packed into byte 3, and per channel, with bit masks and mode nibbles in bytes 4 to 17.
 * The encoders are held against literal bytes and the sum of a write frame, the decoders against
 * hand-built blocks, and both against each other in round trips. The literal bytes matter because
 * an encoder and a decoder that share a mistake would still pass a round trip.
 */
#include "protocol/commands.h"
#include "protocol/config_block.h"
#include "protocol/plain_frame.h"
#include "tests/support/unified_settings_cases.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using BlockBytes = std::array<uint8_t, kConfigBlockSize>;

// Offsets not listed keep ConfigBlock's default, which the sum expected in the SealConfigBlock
// test takes to be zero. The block is not sealed, so its sum byte is whatever the list gives it.
ConfigBlock BlockOf(std::initializer_list<std::pair<std::size_t, uint8_t>> bytes) {
    ConfigBlock block;
    for (const auto& [offset, value] : bytes)
        block.bytes[offset] = value;
    return block;
}

// The fields left at their defaults encode as zero, so byte 3 of the expected block is just the
// 0x80 that marks the unified form.
UnifiedSettings PlainUnified() {
    UnifiedSettings s;
    s.baudCode = BaudCodeFromText("9600 BPS");
    s.deviceId = 1;
    return s;
}

// Selection 0 means Preempt here because mode 1 is a loop mode, whose list has no Queue. Byte 3
// becomes 0x80 unified + 0x40 stop + 0x20 preempt + 0x01 mode = 0xE1.
UnifiedSettings LoopUnified() {
    UnifiedSettings s;
    s.baudCode = BaudCodeFromText("115200 BPS");
    s.deviceId = 5;
    s.inputMode = InputModeFromIndex(1);
    s.stopOnOpen = true;
    s.playControl = PlayControlFromSelection(1, 0);
    s.rs485Flag = true;
    return s;
}

ChannelSettings PlainChannels() {
    ChannelSettings s;
    s.baudCode = BaudCodeFromText("9600 BPS");
    s.deviceId = 1;
    return s;
}

struct BlockCase {
    const char* name;
    // A function rather than a ready block, so that the encoder runs inside the test body and not
    // while the parameter list is built.
    ConfigBlock (*encode)();
    // A row that stops early still checks the whole block, as the bytes it leaves out are
    // initialised to zero.
    BlockBytes block;
    // Low byte of the sum of the 25 bytes before it. For Unified9600 the header gives 0x10B and
    // the block 0x172, together 0x27D, hence 0x7D.
    uint8_t frameSum;
};

class EncodeBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(EncodeBlockTest, GivesTheBlockAndWriteFrame) {
    const BlockCase& c = GetParam();
    const ConfigBlock block = c.encode();
    EXPECT_EQ(block.bytes, c.block);
    EXPECT_TRUE(ConfigBlockValid(block));

    const Bytes frame = BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes);
    ASSERT_EQ(frame.size(), 26u);
    // The length byte 0x1A counts the whole frame: four header bytes, the 21-byte block and the
    // sum.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0xF0, 0x00, 0x1A, 0x01}));
    EXPECT_EQ(frame.back(), c.frameSum);
}

// Both 9600 rows end in 0x7D although their byte 3 differs. The 0x80 counts once itself and once
// more through the block sum, which adds 0x100 and drops out of the low byte, so the frame sum
// alone cannot tell the two forms apart.
INSTANTIATE_TEST_SUITE_P(
    Blocks, EncodeBlockTest,
    ::testing::Values(BlockCase{"Unified9600",
                                [] { return EncodeUnifiedBlock(PlainUnified()); },
                                {0x39, 0xB8, 0x01, 0x80},
                                0x7D},
                      BlockCase{"UnifiedLoop115200",
                                [] { return EncodeUnifiedBlock(LoopUnified()); },
                                {0xE1, 0xFA, 0x05, 0xE1, 0, 0, 0, 0,    0, 0, 0,
                                 0,    0,    0,    0,    0, 0, 0, 0x01, 0, 0},
                                0xCD},
                      BlockCase{"Channel9600",
                                [] { return EncodeChannelBlock(PlainChannels()); },
                                {0xB9, 0xB8, 0x01},
                                0x7D}),
    CaseName());

struct InputSetting {
    int input; // 1..16
    ChannelInput setting;
};

struct PositionCase {
    const char* name;
    std::vector<InputSetting> inputs;
    std::vector<std::pair<std::size_t, uint8_t>> bytes; // every other byte 3..17 is zero
};

class ChannelPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ChannelPositionTest, PutsEachInputInItsPlace) {
    const PositionCase& c = GetParam();
    ChannelSettings settings;
    // Inputs are numbered from 1 but stored from 0, so a row with input 0 would wrap to a huge
    // index in the cast.
    for (const InputSetting& in : c.inputs)
        settings.inputs[static_cast<std::size_t>(in.input - 1)] = in.setting;

    const ConfigBlock block = EncodeChannelBlock(settings);
    BlockBytes expected{};
    for (const auto& [offset, value] : c.bytes)
        expected[offset] = value;
    // The sum, rate, ID and switch bytes stay out of the comparison. A bit that lands in another
    // input's place shows up as an unexpected nonzero byte.
    for (std::size_t i = kUnifiedFlags; i < kRs485Flag; ++i)
        EXPECT_EQ(block.bytes[i], expected[i]) << "byte " << i;
    EXPECT_TRUE(ConfigBlockValid(block));
    EXPECT_EQ(DecodeChannelBlock(block), settings);
}

// CloseOnce, Queue and no stop all encode as zero, so each of these helpers leaves just the field
// under test visible in the block.
constexpr ChannelInput Mode(InputMode mode) {
    return {mode, PlayControl::Queue, false};
}
constexpr ChannelInput Play(PlayControl play) {
    return {InputMode::CloseOnce, play, false};
}
constexpr ChannelInput kStop{InputMode::CloseOnce, PlayControl::Queue, true};

// Modes take one nibble per input from byte 10, odd inputs in the high half: input 13 falls in
// byte 10 + 12 / 2 = 16, so OpenOnce (2) and ChangeOnce (4) give 0x24. Masks run down from the top
// bit: input 1 is 0x80 and input 8 is 0x01 of the first byte, and input 9 is 0x80 of the second.
INSTANTIATE_TEST_SUITE_P(
    Positions, ChannelPositionTest,
    ::testing::Values(
        PositionCase{"Modes13And14",
                     {{13, Mode(InputMode::OpenOnce)}, {14, Mode(InputMode::ChangeOnce)}},
                     {{16, 0x24}}},
        PositionCase{"Modes15And16",
                     {{15, Mode(InputMode::OpenLoop)}, {16, Mode(InputMode::CloseOnce)}},
                     {{17, 0x30}}},
        PositionCase{"Mode1None", {{1, Mode(InputMode::None)}}, {{10, 0xF0}}},
        PositionCase{"Mode2", {{2, Mode(InputMode::ChangeOnce)}}, {{10, 0x04}}},
        PositionCase{"NoSample1Preempt16",
                     {{1, Play(PlayControl::NoSample)}, {16, Play(PlayControl::Preempt)}},
                     {{4, 0x80}, {7, 0x01}}},
        PositionCase{"NoSample8Preempt9",
                     {{8, Play(PlayControl::NoSample)}, {9, Play(PlayControl::Preempt)}},
                     {{4, 0x01}, {7, 0x80}}},
        PositionCase{"Stop8And9", {{8, kStop}, {9, kStop}}, {{8, 0x01}, {9, 0x80}}},
        PositionCase{"Stop16", {{16, kStop}}, {{9, 0x01}}}),
    CaseName());

TEST(SealConfigBlock, SumsBytesOneToTwenty) {
    // The old 0x55 must stay out of the new sum: 0xFA + 0x10 + 1 = 0x10B gives 0x0B, while
    // counting it would give 0x60.
    ConfigBlock block =
        BlockOf({{kBlockSum, 0x55}, {kBaudCode, 0xFA}, {kDeviceId, 0x10}, {kSpareFlag, 1}});
    EXPECT_FALSE(ConfigBlockValid(block));
    SealConfigBlock(block);
    EXPECT_EQ(block.bytes[kBlockSum], 0x0B);
    EXPECT_TRUE(ConfigBlockValid(block));
    // Changing a byte after sealing leaves the sum stale, so sealing has to come last.
    block.bytes[kMp3Flag] = 1;
    EXPECT_FALSE(ConfigBlockValid(block));
}

// 0xB0 carries both play bits, 0x20 for Preempt and 0x10 for NoSample. The per-channel decoder
// settles the same clash the other way round.
TEST(DecodeUnifiedBlock, NoSampleWinsOverPreempt) {
    const UnifiedSettings s = DecodeUnifiedBlock(BlockOf({{kUnifiedFlags, 0xB0}}));
    EXPECT_EQ(s.playControl, PlayControl::NoSample);
}

TEST(DecodeChannelBlock, PreemptWinsOverNoSample) {
    // 0x04 in the second byte of a mask is input 14, index 13. Index 12 is checked to show that
    // the bit does not reach its neighbour.
    const ChannelSettings s =
        DecodeChannelBlock(BlockOf({{kNoSampleMask + 1, 0x04}, {kPreemptMask + 1, 0x04}}));
    EXPECT_EQ(s.inputs[13].playControl, PlayControl::Preempt);
    EXPECT_EQ(s.inputs[12].playControl, PlayControl::Queue);
}

TEST(DecodeUnifiedBlock, ReadsFlagsAndIgnoresChannelBytes) {
    // 0x4F is 0x40 for stop plus mode 15, with neither play bit, hence Queue. The 0x80 mark is
    // absent and the sum is not set, yet the fields must still be read, so decoding is no check of
    // either.
    ConfigBlock block = BlockOf({{kBaudCode, 0xD0},
                                 {kDeviceId, 0xFF},
                                 {kUnifiedFlags, 0x4F},
                                 {kRs485Flag, 1},
                                 {kSpareFlag, 2}});
    const UnifiedSettings s = DecodeUnifiedBlock(block);
    EXPECT_EQ(BaudIndexFromCode(s.baudCode), 2);
    EXPECT_EQ(s.deviceId, 255);
    EXPECT_EQ(s.inputMode, InputMode::None);
    EXPECT_TRUE(s.stopOnOpen);
    EXPECT_EQ(s.playControl, PlayControl::Queue);
    EXPECT_TRUE(s.rs485Flag);
    EXPECT_FALSE(s.mp3Flag);
    EXPECT_TRUE(s.spareFlag); // any nonzero switch byte reads as checked

    // Bytes 4 to 17 belong to the per-channel form, so filling them must not change the unified
    // result.
    for (std::size_t i = kNoSampleMask; i < kRs485Flag; ++i)
        block.bytes[i] = 0xFF;
    EXPECT_EQ(DecodeUnifiedBlock(block), s);
}

TEST(DecodeChannelBlock, IgnoresTheUnifiedFlags) {
    // 0xF3 holds input 1 in its high nibble (15, None) and input 2 in its low one (3, OpenLoop).
    // 0x40 in the stop mask is input 2.
    ConfigBlock block = BlockOf({{kInputModes, 0xF3}, {kStopMask, 0x40}, {kMp3Flag, 1}});
    const ChannelSettings s = DecodeChannelBlock(block);
    EXPECT_EQ(s.inputs[0].mode, InputMode::None);
    EXPECT_EQ(s.inputs[1].mode, InputMode::OpenLoop);
    EXPECT_TRUE(s.inputs[1].stopOnOpen);
    EXPECT_TRUE(s.mp3Flag);

    block.bytes[kUnifiedFlags] = 0xFF;
    EXPECT_EQ(DecodeChannelBlock(block), s);
}

TEST(UnifiedBlock, RoundTripsEverySetting) {
    ForEveryUnifiedSetting([](const UnifiedSettings& s) {
        const ConfigBlock block = EncodeUnifiedBlock(s);
        // Byte 3 must carry 0x80 whatever the settings are, as a per-channel block has 0 there.
        EXPECT_EQ(block.bytes[kUnifiedFlags] & 0x80, 0x80);
        EXPECT_TRUE(IsUnifiedBlock(block));
        EXPECT_EQ(DecodeUnifiedBlock(block), s)
            << "mode " << int(s.inputMode) << ", play " << int(s.playControl);
    });
}

TEST(ChannelBlock, RoundTripsAMixOfInputs) {
    ChannelSettings s;
    s.baudCode = 0xEE;
    s.deviceId = 110;
    s.spareFlag = true;
    for (int i = 0; i < kInputCount; ++i) {
        ChannelInput& in = s.inputs[static_cast<std::size_t>(i)];
        // 7 shares no factor with 16, so the 16 inputs take each of the 16 modes once, None
        // included. The cycles of 3 and 4 below vary the other fields out of step with it.
        in.mode = static_cast<InputMode>((i * 7) % 16);
        in.playControl = static_cast<PlayControl>(i % 3);
        in.stopOnOpen = i % 4 == 1;
    }
    const ConfigBlock block = EncodeChannelBlock(s);
    EXPECT_EQ(block.bytes[kUnifiedFlags], 0);
    EXPECT_FALSE(IsUnifiedBlock(block));
    EXPECT_EQ(DecodeChannelBlock(block), s);
}

} // namespace
