/*
 * Checks the Modbus RTU code from the checksum upward: the CRC over plain bytes, then whole
 * write-register requests, then the reading of a reply from a line. The expected requests are
 * spelled out byte by byte, which pins the byte order independently of the builder. The reply
 * tests use the builder for the echo they wait for, so they rest on the request tests above them.
 * They run on the PtyPort fixture, where the device's bytes are written first and ReadModbusReply
 * then takes them from the port.
 */
#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"

#include "case_name.h"
#include "link/serial_port.h"
#include "pty_port.h"

#include <string_view>

namespace {

TEST(CalcCrc16, CheckValueOfTheNineDigits) {
    constexpr std::string_view kDigits = "123456789";
    EXPECT_EQ(CalcCrc16(reinterpret_cast<const uint8_t*>(kDigits.data()),
                        static_cast<int>(kDigits.size())),
              0x4B37);
}

// The count is a signed int, so a negative one is tried as well as zero; both leave the CRC at its
// start value.
TEST(CalcCrc16, NoBytesGiveTheStartValue) {
    const uint8_t byte = 0x12;
    EXPECT_EQ(CalcCrc16(&byte, 0), 0xFFFF);
    EXPECT_EQ(CalcCrc16(&byte, -3), 0xFFFF);
}

TEST(CalcCrc16, IsCrc16UpdateOverEachByte) {
    const uint8_t bytes[] = {0x01, 0x06, 0x00, 0x04};
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes)
        crc = Crc16Update(b, crc);
    EXPECT_EQ(CalcCrc16(bytes, 4), crc);
}

// The CRC of the six bytes is 0xC859, so 59 goes out before C8. With nothing to sum, the two bytes
// added are the start value 0xFFFF itself.
TEST(WithCrc16, AppendsTheCrcLowByteFirst) {
    EXPECT_EQ(WithCrc16({0x01, 0x06, 0x00, 0x09, 0x00, 0x00}),
              (Bytes{0x01, 0x06, 0x00, 0x09, 0x00, 0x00, 0x59, 0xC8}));
    EXPECT_EQ(WithCrc16({}), (Bytes{0xFF, 0xFF}));
}

struct RequestCase {
    const char* name;
    uint8_t slave;
    uint16_t reg;
    uint16_t value;
    ModbusFrame frame;
};

class WriteRegisterFrameTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(WriteRegisterFrameTest, GivesTheRequest) {
    const RequestCase& c = GetParam();
    const ModbusFrame frame = BuildWriteRegisterFrame(c.slave, c.reg, c.value);
    EXPECT_EQ(frame, c.frame);
    // CheckCrc16 gives 0 for an intact frame and -1 otherwise; this ties the checker to the
    // builder.
    EXPECT_EQ(CheckCrc16(frame.data(), static_cast<int>(frame.size())), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WriteRegisterFrameTest,
    ::testing::Values(
        RequestCase{"Pause", 1, CMD_PAUSE, 0, {0x01, 0x06, 0x00, 0x09, 0x00, 0x00, 0x59, 0xC8}},
        RequestCase{"Stop", 1, CMD_STOP, 0, {0x01, 0x06, 0x00, 0x0A, 0x00, 0x00, 0xA9, 0xC8}},
        RequestCase{"Play3", 1, CMD_PLAY, 3, {0x01, 0x06, 0x00, 0x04, 0x00, 0x03, 0x88, 0x0A}},
        RequestCase{"Play1", 1, CMD_PLAY, 1, {0x01, 0x06, 0x00, 0x04, 0x00, 0x01, 0x09, 0xCB}},
        RequestCase{
            "LoopPlay3", 1, CMD_LOOP_PLAY, 3, {0x01, 0x06, 0x00, 0x0B, 0x00, 0x03, 0xB8, 0x09}},
        RequestCase{
            "LoopPlay200", 1, CMD_LOOP_PLAY, 200, {0x01, 0x06, 0x00, 0x0B, 0x00, 0xC8, 0xF9, 0x9E}},
        RequestCase{
            "VolumeUp", 1, CMD_VOLUME_UP, 0, {0x01, 0x06, 0x00, 0x05, 0x00, 0x00, 0x99, 0xCB}}),
    CaseName());

TEST(CheckCrc16, RejectsWhatIsNotAnIntactFrame) {
    const ModbusFrame zeros{};
    // The start value 0xFFFF keeps the CRC of six zero bytes from being zero, so an all-zero
    // buffer does not pass as a frame.
    EXPECT_EQ(CheckCrc16(zeros.data(), 8), -1);
    ModbusFrame flipped = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
    // Byte 5 is the low byte of the value: it turns from 00 to 01 while the CRC stays 59 C8.
    flipped[5] ^= 0x01;
    EXPECT_EQ(CheckCrc16(flipped.data(), 8), -1);
    // The CRC goes low byte first; the swapped order must not pass.
    ModbusFrame swapped = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
    std::swap(swapped[6], swapped[7]);
    EXPECT_EQ(CheckCrc16(swapped.data(), 8), -1);
    // One byte is too short to hold a CRC.
    EXPECT_EQ(CheckCrc16(zeros.data(), 1), -1);
    // Two bytes hold only a CRC of nothing: FF FF.
    const uint8_t emptyCrc[] = {0xFF, 0xFF};
    EXPECT_EQ(CheckCrc16(emptyCrc, 2), 0);
}

struct ModbusReplyCase {
    const char* name;
    Bytes line;
    Bytes reply;
};

// A device confirms a register write by repeating the request, so the request builder also gives
// the intact reply.
Bytes EchoOf(uint16_t reg, uint16_t value) {
    const ModbusFrame frame = BuildWriteRegisterFrame(1, reg, value);
    return Bytes(frame.begin(), frame.end());
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Needs at least six bytes. In the play 3 echo the value 03 becomes 02 and the CRC stays that of
// 03.
Bytes Corrupted(Bytes bytes) {
    bytes[5] ^= 0x01;
    return bytes;
}

// PtyPort is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ModbusReplyTest : public PtyPort, public ::testing::WithParamInterface<ModbusReplyCase> {};

// Every line answers the request "play 3" at address 1.
TEST_P(ModbusReplyTest, KeepsOnlyAnIntactEchoOfTheRequest) {
    const ModbusReplyCase& c = GetParam();
    Answer(c.line);
    // The result is the whole echo or nothing: seven of its eight bytes, or a right CRC over
    // another register, value or address, give an empty reply.
    EXPECT_EQ(ReadModbusReply(EchoOf(CMD_PLAY, 3)), c.reply);
}

// A frame with a right CRC that is not the echo belongs to another request (a late reply to
// an earlier command) or is an exception: no reply to this one.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModbusReplyTest,
    ::testing::Values(ModbusReplyCase{"Echo", EchoOf(CMD_PLAY, 3), EchoOf(CMD_PLAY, 3)},
                      ModbusReplyCase{"Silent", {}, {}},
                      ModbusReplyCase{"ShortEcho", Truncated(EchoOf(CMD_PLAY, 3), 7), {}},
                      ModbusReplyCase{"BadCrc", Corrupted(EchoOf(CMD_PLAY, 3)), {}},
                      ModbusReplyCase{"OtherRegister", EchoOf(CMD_STOP, 3), {}},
                      ModbusReplyCase{"OtherValue", EchoOf(CMD_PLAY, 4), {}},
                      ModbusReplyCase{
                          "OtherSlave", {0x02, 0x06, 0x00, 0x04, 0x00, 0x03, 0x88, 0x39}, {}},
                      ModbusReplyCase{"Exception", WithCrc16({0x01, 0x86, 0x02}), {}}),
    CaseName());

} // namespace
