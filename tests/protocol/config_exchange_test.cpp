#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/plain_frame.h"

#include "case_name.h"
#include "pty_port.h"

namespace {

ConfigBlock StoredBlock() {
    UnifiedSettings s;
    s.baudCode = 0xB8;
    s.deviceId = 7;
    s.inputMode = InputMode::OpenLoop;
    s.playControl = PlayControl::NoSample;
    s.mp3Flag = true;
    return EncodeUnifiedBlock(s);
}

Bytes ReadReplyFor(const ConfigBlock& block, uint8_t address = 0) {
    return BuildPlainFrame(address, CMD_READ_CONFIG, block.bytes);
}

// Fault shapes of a device's reply.
Bytes WithLastByte(Bytes reply, int delta) {
    reply.back() = static_cast<uint8_t>(reply.back() + delta);
    return reply;
}

Bytes Truncated(Bytes reply, std::size_t size) {
    reply.resize(size);
    return reply;
}

// A good read reply whose frame sum is 0 (the address is not tested, so it can make it so):
// without its last byte it is the zero-filled shape that sums would accept.
Bytes ReadReplySummingToZero() {
    const ConfigBlock block = StoredBlock();
    const uint8_t sum = PlainFrameSum(ReadReplyFor(block).data(), 25);
    return ReadReplyFor(block, static_cast<uint8_t>(0x100 - sum));
}

Bytes BadBlockSumGoodFrameSum() {
    ConfigBlock block = StoredBlock();
    block.bytes[kBlockSum] ^= 0x01;
    return ReadReplyFor(block);
}

struct ExchangeCase {
    const char* name;
    Bytes reply;
    bool passes;
};

class WriteConfigTest : public PtyPort, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(WriteConfigTest, SendsTheFrameAndTestsTheReply) {
    const ExchangeCase& c = GetParam();
    const ConfigBlock block = StoredBlock();
    Answer(c.reply);
    EXPECT_EQ(WriteConfig(block), c.passes);
    EXPECT_EQ(Received(26), BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes));
}

const Bytes kWriteReply{0xF0, 0x00, 0x06, 0x01, 0x00, 0xF7};

INSTANTIATE_TEST_SUITE_P(
    Replies, WriteConfigTest,
    ::testing::Values(ExchangeCase{"Good", kWriteReply, true},
                      ExchangeCase{"OnlySumMatters", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xAE}, true},
                      ExchangeCase{"BadSum", WithLastByte(kWriteReply, 1), false},
                      ExchangeCase{"NoReply", {}, false},
                      ExchangeCase{"ShortWithZeroSum", {0xF0, 0x00, 0x06, 0x0A, 0x00}, false}),
    CaseName());

class ReadConfigTest : public PtyPort, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ReadConfigTest, FillsTheBlockOnlyFromAWholeValidReply) {
    const ExchangeCase& c = GetParam();
    Answer(c.reply);
    ConfigBlock block;
    block.bytes.fill(0xAA);
    const ConfigBlock before = block;

    EXPECT_EQ(ReadConfig(block), c.passes);
    EXPECT_EQ(block, c.passes ? StoredBlock() : before);
    EXPECT_EQ(Received(5), (Bytes{0xF0, 0x00, 0x05, 0x02, 0xF7}));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReadConfigTest,
    ::testing::Values(
        ExchangeCase{"Good", ReadReplyFor(StoredBlock()), true},
        ExchangeCase{"HeaderNotTested", ReadReplySummingToZero(), true},
        ExchangeCase{"BadFrameSum", WithLastByte(ReadReplyFor(StoredBlock()), 1), false},
        ExchangeCase{"BadBlockSum", BadBlockSumGoodFrameSum(), false},
        ExchangeCase{"NoReply", {}, false},
        ExchangeCase{"ShortWithZeroSum", Truncated(ReadReplySummingToZero(), 25), false}),
    CaseName());

} // namespace
