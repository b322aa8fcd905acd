// libmodbus as an independent peer: it must accept our requests, and its replies must pass or
// fail our reply test as a Modbus client expects.

#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"

#include "case_name.h"
#include "link/serial_port.h"
#include "pty_port.h"
#include "tests/support/modbus_server.h"

namespace {

constexpr int kSlave = 1;
constexpr int kRegisterCount = CMD_SPARE2 + 1;
constexpr std::size_t kExceptionSize = 5;

struct PeerCase {
    const char* name;
    uint16_t reg;
    uint16_t value;
};

class ModbusPeerTest : public PtyPort, public ::testing::WithParamInterface<PeerCase> {
protected:
    void SetUp() override {
        PtyPort::SetUp();
        ASSERT_TRUE(m_server.Start());
    }

    // Sends our request to libmodbus and returns what it answered.
    Bytes Exchange(const ModbusFrame& request, std::size_t replySize,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        EXPECT_TRUE(WriteAll(m_server.MasterFd(), Bytes(request.begin(), request.end())));
        return ReadUpTo(m_server.MasterFd(), replySize, timeout);
    }

    ModbusServer m_server{kSlave, kRegisterCount};
};

TEST_P(ModbusPeerTest, PeerTakesTheRequestAndItsEchoPasses) {
    const PeerCase& c = GetParam();
    const ModbusFrame request = BuildWriteRegisterFrame(kSlave, c.reg, c.value);
    const Bytes echo = Exchange(request, kModbusFrameSize);

    EXPECT_EQ(echo, Bytes(request.begin(), request.end()));
    EXPECT_EQ(m_server.Register(c.reg), c.value);
    ASSERT_EQ(echo.size(), kModbusFrameSize);
    EXPECT_EQ(CheckCrc16(echo.data(), static_cast<int>(echo.size())), 0);

    // The peer's echo, delivered to our port, is the reply.
    Answer(echo);
    EXPECT_EQ(ReadModbusReply(Bytes(request.begin(), request.end())), echo);
}

INSTANTIATE_TEST_SUITE_P(Registers, ModbusPeerTest,
                         ::testing::Values(PeerCase{"Play3", CMD_PLAY, 3},
                                           PeerCase{"LoopPlay200", CMD_LOOP_PLAY, 200},
                                           PeerCase{"Pause", CMD_PAUSE, 0},
                                           PeerCase{"Spare2", CMD_SPARE2, 255}),
                         CaseName());

TEST_F(ModbusPeerTest, ExceptionReplyIsNoReply) {
    // One register beyond the peer's map: it answers with an exception.
    const ModbusFrame request = BuildWriteRegisterFrame(kSlave, kRegisterCount, 1);
    const Bytes exception = Exchange(request, kExceptionSize);
    ASSERT_EQ(exception.size(), kExceptionSize);
    EXPECT_EQ(exception[1], 0x80 | kWriteSingleRegister);
    EXPECT_EQ(CheckCrc16(exception.data(), static_cast<int>(exception.size())), 0);

    Answer(exception);
    EXPECT_TRUE(ReadModbusReply(Bytes(request.begin(), request.end())).empty());
}

// Address 0 is the broadcast: every slave carries it out and none answers.
TEST_F(ModbusPeerTest, PeerCarriesOutABroadcastAndStaysSilent) {
    const ModbusFrame request = BuildWriteRegisterFrame(0, CMD_PLAY, 5);
    EXPECT_TRUE(Exchange(request, kModbusFrameSize, std::chrono::milliseconds(500)).empty());
    EXPECT_EQ(m_server.Register(CMD_PLAY), 5);
}

TEST_F(ModbusPeerTest, PeerIgnoresACorruptedRequest) {
    ModbusFrame request = BuildWriteRegisterFrame(kSlave, CMD_PLAY, 7);
    request[7] ^= 0xFF;
    EXPECT_TRUE(Exchange(request, kModbusFrameSize, std::chrono::milliseconds(500)).empty());
    EXPECT_EQ(m_server.Register(CMD_PLAY), 0);
}

} // namespace
