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

// A read reply with a right frame sum whose address makes the sum 0, so that cut short by
// its last byte it still ends in its sum.
Bytes ReadReplySummingToZero() {
    const ConfigBlock block = StoredBlock();
    const uint8_t sum = PlainFrameSum(ReadReplyFor(block).data(), 25);
    return ReadReplyFor(block, static_cast<uint8_t>(0x100 - sum));
}

// The reply with one header byte changed and the frame sum made right again.
Bytes WithHeaderByte(Bytes reply, std::size_t offset, uint8_t value) {
    reply[offset] = value;
    reply.back() = PlainFrameSum(reply.data(), static_cast<int>(reply.size() - 1));
    return reply;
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
    AnswerRequest(26, c.reply);
    EXPECT_EQ(WriteConfig(block), c.passes);
    EXPECT_EQ(Request(), BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes));
}

const Bytes kWriteReply{0xF0, 0x00, 0x06, 0x01, 0x00, 0xF7};

INSTANTIATE_TEST_SUITE_P(
    Replies, WriteConfigTest,
    ::testing::Values(ExchangeCase{"Good", kWriteReply, true},
                      ExchangeCase{"OtherDataByte", {0xF0, 0x00, 0x06, 0x01, 0x01, 0xF8}, true},
                      // A sum that holds is not enough: noise, a line break or another command's
                      // reply must not report a write as stored.
                      ExchangeCase{"SumOfJunk", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xAE}, false},
                      ExchangeCase{"SixZeros", Bytes(6, 0x00), false},
                      ExchangeCase{"ProbeReply", {0xF0, 0x00, 0x06, 0x00, 0x10, 0x06}, false},
                      // A unit may answer with its own ID in the address byte.
                      ExchangeCase{"UnitsOwnId", WithHeaderByte(kWriteReply, 1, 0x07), true},
                      ExchangeCase{"OtherLength", WithHeaderByte(kWriteReply, 2, 0x07), false},
                      ExchangeCase{"OtherStart", WithHeaderByte(kWriteReply, 0, 0xF1), false},
                      ExchangeCase{"BadSum", WithLastByte(kWriteReply, 1), false},
                      ExchangeCase{"NoReply", {}, false},
                      ExchangeCase{"ShortWithZeroSum", {0xF0, 0x00, 0x06, 0x0A, 0x00}, false}),
    CaseName());

class ReadConfigTest : public PtyPort, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ReadConfigTest, FillsTheBlockOnlyFromAWholeValidReply) {
    const ExchangeCase& c = GetParam();
    AnswerRequest(5, c.reply);
    ConfigBlock block;
    block.bytes.fill(0xAA);
    const ConfigBlock before = block;

    EXPECT_EQ(ReadConfig(block), c.passes);
    EXPECT_EQ(block, c.passes ? StoredBlock() : before);
    EXPECT_EQ(Request(), (Bytes{0xF0, 0x00, 0x05, 0x02, 0xF7}));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReadConfigTest,
    ::testing::Values(
        ExchangeCase{"Good", ReadReplyFor(StoredBlock()), true},
        ExchangeCase{"UnitsOwnId", ReadReplyFor(StoredBlock(), 7), true},
        ExchangeCase{"AnyAddress", ReadReplySummingToZero(), true},
        ExchangeCase{"OtherCommand", WithHeaderByte(ReadReplyFor(StoredBlock()), 3, 0x01), false},
        ExchangeCase{"TwentySixZeros", Bytes(26, 0x00), false},
        ExchangeCase{"BadFrameSum", WithLastByte(ReadReplyFor(StoredBlock()), 1), false},
        ExchangeCase{"BadBlockSum", BadBlockSumGoodFrameSum(), false},
        ExchangeCase{"NoReply", {}, false},
        ExchangeCase{"ShortWithZeroSum", Truncated(ReadReplySummingToZero(), 25), false}),
    CaseName());

// What waits in the input before a configuration exchange is stale: it can neither pass for
// the reply nor spoil the exchanges after it.
using StaleInput = PtyPort;

TEST_F(StaleInput, LateAcknowledgementIsNoReplyToTheNextWrite) {
    AnswerQueued(kWriteReply);
    EXPECT_FALSE(WriteConfig(StoredBlock()));
}

TEST_F(StaleInput, StrayByteDoesNotSpoilTheNextExchanges) {
    AnswerQueued({0x55});
    AnswerRequest(5, ReadReplyFor(StoredBlock()));
    ConfigBlock block;
    EXPECT_TRUE(ReadConfig(block));
    EXPECT_EQ(Request(), (Bytes{0xF0, 0x00, 0x05, 0x02, 0xF7}));
    EXPECT_EQ(block, StoredBlock());

    AnswerQueued({0x55});
    AnswerRequest(26, kWriteReply);
    EXPECT_TRUE(WriteConfig(StoredBlock()));
}

} // namespace
