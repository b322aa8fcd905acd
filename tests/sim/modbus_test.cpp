// Modbus RTU at the simulated device: echo, exceptions and silence.

#include "device_fixture.h"

#include "protocol/commands.h"

#include <cerrno>
#include <modbus.h>

namespace {

// Sends Modbus requests to the device and checks both the answer and its effect on the player. The
// table compares raw reply bytes for accepted, refused and ignored requests, while later tests
// read the playback state and let libmodbus act as an independent client. Broadcasts get their own
// tests, because with no reply to look at, only the state and the device's counters show what
// happened.
struct ModbusCase {
    const char* name;
    Bytes request;
    Bytes reply; // empty: silence
};

void PrintTo(const ModbusCase& row, std::ostream* os) {
    *os << row.name;
}

Bytes Frame(const ModbusFrame& frame) {
    return Bytes(frame.begin(), frame.end());
}

// One flipped bit in the last CRC byte is enough to make the check fail, while length and content
// stay those of a good request.
Bytes WithBadCrc(Bytes frame) {
    frame.back() ^= 0x01;
    return frame;
}

// An exception carries the function code with its top bit set and then a reason: 06 becomes 86,
// with 02 for a bad register and 03 for a bad value; 03 and 10 become 83 and 90 with 01, function
// not supported. Register 0x0104 and value 0x0100 would look acceptable if the device dropped the
// high byte, so they prove that it is checked. TooShort has a correct CRC but no function code.
const ModbusCase kModbusCases[] = {
    {"PlayIsEchoed", Frame(BuildWriteRegisterFrame(1, CMD_PLAY, 3)),
     Frame(BuildWriteRegisterFrame(1, CMD_PLAY, 3))},
    {"LastRegisterIsEchoed", Frame(BuildWriteRegisterFrame(1, CMD_SPARE2, 0)),
     Frame(BuildWriteRegisterFrame(1, CMD_SPARE2, 0))},
    {"RegisterAfterTheRange", Frame(BuildWriteRegisterFrame(1, 0x0013, 0)),
     WithCrc16({0x01, 0x86, 0x02})},
    {"RegisterBeforeTheRange", Frame(BuildWriteRegisterFrame(1, 0x0003, 0)),
     WithCrc16({0x01, 0x86, 0x02})},
    {"RegisterWithHighByte", Frame(BuildWriteRegisterFrame(1, 0x0104, 0)),
     WithCrc16({0x01, 0x86, 0x02})},
    {"ValueAbove255", Frame(BuildWriteRegisterFrame(1, CMD_PLAY, 0x0100)),
     WithCrc16({0x01, 0x86, 0x03})},
    {"ReadHoldingRegisters", WithCrc16({0x01, 0x03, 0x00, 0x04, 0x00, 0x01}),
     WithCrc16({0x01, 0x83, 0x01})},
    {"WriteMultipleRegisters", WithCrc16({0x01, 0x10, 0x00, 0x04, 0x00, 0x01, 0x02, 0x00, 0x03}),
     WithCrc16({0x01, 0x90, 0x01})},
    {"BadCrc", WithBadCrc(Frame(BuildWriteRegisterFrame(1, CMD_PLAY, 3))), {}},
    {"OtherAddress", Frame(BuildWriteRegisterFrame(2, CMD_PLAY, 3)), {}},
    {"BroadcastAddress", Frame(BuildWriteRegisterFrame(0, CMD_PLAY, 3)), {}},
    {"TooShort", WithCrc16({0x01}), {}},
};

class ModbusReply : public ::testing::TestWithParam<ModbusCase>, public DeviceFixture {};

TEST_P(ModbusReply, IsTheStandardAnswer) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    // An exception is 5 bytes, shorter than the capacity asked for. Exchange trims the result to
    // what came, so the comparison also checks the length, and silence compares equal to an empty
    // reply.
    EXPECT_EQ(Exchange(GetParam().request, static_cast<int>(kModbusFrameSize)), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Requests, ModbusReply, ::testing::ValuesIn(kModbusCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeviceTest, ModbusWriteActsLikeThePlainCommand) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    const ModbusFrame request = BuildWriteRegisterFrame(1, CMD_LOOP_PLAY, 9);
    WritePort(request.data(), static_cast<int>(request.size()));
    EXPECT_EQ(ReadModbusReply(Frame(request)), Frame(request));
    // Read without a further wait: the test relies on the command having been applied by the time
    // its echo has arrived.
    const PlaybackState state = m_device->Playback();
    EXPECT_EQ(state.state, PlayerState::Playing);
    EXPECT_EQ(state.segment, 9);
    EXPECT_TRUE(state.loop);
}

// libmodbus, written by others, as the client: its framing and exception decoding agree.
TEST_F(DeviceTest, LibmodbusClientSeesEchoAndExceptions) {
    StartDevice();
    // libmodbus opens the pseudo-terminal itself, so the fixture's Open is not called here. The
    // rate must match the device's 9600.
    modbus_t* context = modbus_new_rtu(m_device->SlavePath().c_str(), 9600, 'N', 8, 1);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(modbus_set_slave(context, 1), 0);
    ASSERT_EQ(modbus_connect(context), 0) << modbus_strerror(errno);

    // The return value is the number of registers written, so 1 is success.
    EXPECT_EQ(modbus_write_register(context, CMD_PLAY, 7), 1) << modbus_strerror(errno);
    EXPECT_EQ(m_device->Playback().segment, 7);
    EXPECT_EQ(modbus_write_register(context, 0x0020, 1), -1);
    // errno holds the decoded exception and has to be checked before another call can change it.
    EXPECT_EQ(errno, EMBXILADD);
    uint16_t value = 0;
    // The register is one that can be written; it is the read function that the device refuses.
    EXPECT_EQ(modbus_read_registers(context, CMD_PLAY, 1, &value), -1);
    EXPECT_EQ(errno, EMBXILFUN);

    modbus_close(context);
    modbus_free(context);
}

// A broadcast is carried out by every unit and answered by none, whatever its ID.
TEST_F(DeviceTest, BroadcastIsCarriedOutAndUnanswered) {
    ZarqOptions options;
    // An ID other than the default 1 shows that address 0 reaches the unit whatever its own ID is.
    options.deviceId = 9;
    StartDevice(options);
    ASSERT_TRUE(Open(9600));
    const ModbusFrame request = BuildWriteRegisterFrame(0, CMD_LOOP_PLAY, 5);
    EXPECT_EQ(Exchange(Frame(request), static_cast<int>(kModbusFrameSize)), Bytes{});
    // No echo marks the end of a broadcast; the read in Exchange that ran out empty is the only
    // wait before this.
    const PlaybackState state = m_device->Playback();
    EXPECT_EQ(state.state, PlayerState::Playing);
    EXPECT_EQ(state.segment, 5);
    EXPECT_TRUE(state.loop);
    // Not even an exception goes out for a broadcast the unit cannot carry out.
    EXPECT_EQ(
        Exchange(Frame(BuildWriteRegisterFrame(0, 0x0020, 1)), static_cast<int>(kModbusFrameSize)),
        Bytes{});
    // Counted at the device, so a reply that came too late for the tool's reads would still be
    // noticed.
    EXPECT_EQ(m_device->ReplyCount(), 0u);
}

// libmodbus, as the client, sends its broadcast: the unit carries it out and stays silent.
TEST_F(DeviceTest, LibmodbusBroadcastIsCarriedOut) {
    StartDevice();
    modbus_t* context = modbus_new_rtu(m_device->SlavePath().c_str(), 9600, 'N', 8, 1);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(modbus_set_slave(context, MODBUS_BROADCAST_ADDRESS), 0);
    ASSERT_EQ(modbus_connect(context), 0) << modbus_strerror(errno);
    // The arguments are seconds and microseconds, so a version that waits gives up after 0.2 s.
    ASSERT_EQ(modbus_set_response_timeout(context, 0, 200000), 0);
    // Some libmodbus versions wait for a reply to a broadcast as well; none comes.
    const int written = modbus_write_register(context, CMD_PLAY, 4);
    // errno is looked at only if the write did not return 1, since a successful call does not
    // reset it.
    EXPECT_TRUE(written == 1 || errno == ETIMEDOUT) << modbus_strerror(errno);
    // The write can return before the device has received the whole frame, so the state is read
    // only after the frame is recorded.
    ASSERT_TRUE(m_device->WaitForFrames(1, kWaitLimit));
    EXPECT_EQ(m_device->Playback().segment, 4);
    EXPECT_EQ(m_device->ReplyCount(), 0u);
    modbus_close(context);
    modbus_free(context);
}

} // namespace
