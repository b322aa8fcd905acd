// libmodbus as an independent peer: it must accept our requests, and its replies must pass or
// fail our reply test as a Modbus client expects.

#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"

#include "case_name.h"
#include "link/serial_port.h"
#include "pty_port.h"

#include <modbus.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kSlave = 1;
constexpr int kRegisterCount = CMD_SPARE2 + 1;
constexpr std::size_t kExceptionSize = 5;

// A libmodbus RTU server on the slave side of its own pseudo-terminal.
class ModbusServer {
public:
    ModbusServer()
        : m_ctx(modbus_new_rtu(m_pty.SlavePath().c_str(), 9600, 'N', 8, 1), &modbus_free),
          m_mapping(modbus_mapping_new(0, 0, kRegisterCount, 0), &modbus_mapping_free) {}

    ~ModbusServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_ctx)
            modbus_close(m_ctx.get());
    }

    bool Start() {
        if (!m_pty.IsOpen() || !m_ctx || !m_mapping || modbus_set_slave(m_ctx.get(), kSlave) != 0 ||
            modbus_connect(m_ctx.get()) != 0)
            return false;
        // Wakes the loop now and then so it can see the stop request.
        modbus_set_indication_timeout(m_ctx.get(), 0, 100000);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    int MasterFd() const { return m_pty.MasterFd(); }

    uint16_t Register(int reg) {
        const std::lock_guard lock(m_mutex);
        return m_mapping->tab_registers[reg];
    }

private:
    void Serve() {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            const int length = modbus_receive(m_ctx.get(), query);
            if (length <= 0)
                continue;
            const std::lock_guard lock(m_mutex);
            modbus_reply(m_ctx.get(), query, length, m_mapping.get());
        }
    }

    PseudoTerminal m_pty;
    std::unique_ptr<modbus_t, decltype(&modbus_free)> m_ctx;
    std::unique_ptr<modbus_mapping_t, decltype(&modbus_mapping_free)> m_mapping;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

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

    ModbusServer m_server;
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

TEST_F(ModbusPeerTest, PeerIgnoresACorruptedRequest) {
    ModbusFrame request = BuildWriteRegisterFrame(kSlave, CMD_PLAY, 7);
    request[7] ^= 0xFF;
    EXPECT_TRUE(Exchange(request, kModbusFrameSize, std::chrono::milliseconds(500)).empty());
    EXPECT_EQ(m_server.Register(CMD_PLAY), 0);
}

} // namespace
