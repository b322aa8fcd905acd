// Configuration read and write against the simulated device.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "protocol/config_exchange.h"

namespace {

// Unified form, 9600 bit/s, ID 1, mode 0, queue play, all off.
const ConfigBlock kFactoryBlock{{0x39, 0xB8, 0x01, 0x80}};

// Byte 3 combines 0x80, stop 0x40, preempt 0x20 and mode 1 into 0xE1. With code 0xFA, ID 5 and
// RS485 on, the fields add up to FA + 05 + E1 + 01 = 1E1, whose low byte E1 is the block's sum.
ConfigBlock Unified(uint8_t baudCode, uint8_t deviceId, bool rs485) {
    UnifiedSettings settings;
    settings.baudCode = baudCode;
    settings.deviceId = deviceId;
    settings.inputMode = InputMode::CloseLoop;
    settings.playControl = PlayControl::Preempt;
    settings.stopOnOpen = true;
    settings.rs485Flag = rs485;
    return EncodeUnifiedBlock(settings);
}

// Only inputs 0, 12 and 15 are set, each in one field; the others keep the defaults of
// ChannelSettings.
ConfigBlock PerChannel() {
    ChannelSettings settings;
    settings.baudCode = 0xFA;
    settings.deviceId = 110;
    settings.inputs[0].playControl = PlayControl::NoSample;
    settings.inputs[12].mode = InputMode::OpenOnce;
    settings.inputs[15].playControl = PlayControl::Preempt;
    settings.mp3Flag = true;
    return EncodeChannelBlock(settings);
}

// The expected sum is B8 + 01 + 80 = 139, kept as its low byte 39.
TEST_F(DeviceTest, FactoryBlockIsUnified9600Id1) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    ConfigBlock read;
    ASSERT_TRUE(ReadConfig(read));
    EXPECT_EQ(read, kFactoryBlock);
}

struct ConfigCase {
    const char* name;
    ConfigBlock block;
};

void PrintTo(const ConfigCase& row, std::ostream* os) {
    *os << row.name;
}

const ConfigCase kConfigCases[] = {
    {"Unified115200Id5", Unified(0xFA, 5, true)},
    {"Unified4800Id0", Unified(0x70, 0, false)},
    {"PerChannel", PerChannel()},
};

class ConfigRoundTrip : public ::testing::TestWithParam<ConfigCase>, public DeviceFixture {};

TEST_P(ConfigRoundTrip, WrittenBlockIsReadBack) {
    const ConfigBlock& block = GetParam().block;
    StartDevice();
    ASSERT_TRUE(Open(9600));
    ASSERT_TRUE(WriteConfig(block));
    // Looking at the device's own copy first tells a failed write from a failed read. The read
    // below still runs at 9600, even after a block with code 0xFA was stored.
    EXPECT_EQ(m_device->StoredConfig(), block);
    ConfigBlock read;
    ASSERT_TRUE(ReadConfig(read));
    EXPECT_EQ(read, block);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ConfigRoundTrip, ::testing::ValuesIn(kConfigCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeviceTest, BlockWithWrongSumIsNeitherStoredNorAcknowledged) {
    StartDevice();
    const ConfigBlock before = m_device->StoredConfig();
    ASSERT_TRUE(Open(9600));
    ConfigBlock bad = Unified(0xDC, 7, false);
    // Changed after encoding, so the fields no longer match: DC + 07 + E1 = 1C4 gives C4, and the
    // block carries C5.
    bad.bytes[kBlockSum] ^= 0x01;
    EXPECT_FALSE(WriteConfig(bad));
    EXPECT_EQ(m_device->StoredConfig(), before);
}

// The device that says it stored a block and did not: only a read-back finds it out.
TEST_F(DeviceTest, ForgetfulDeviceAcknowledgesButKeepsItsBlock) {
    ZarqOptions options;
    options.faults.forgetWrites = true;
    StartDevice(options);
    ASSERT_TRUE(Open(9600));
    EXPECT_TRUE(WriteConfig(Unified(0xDC, 7, false)));
    ConfigBlock read;
    ASSERT_TRUE(ReadConfig(read));
    EXPECT_EQ(read, kFactoryBlock);
}

TEST_F(DeviceTest, FrameWithWrongSumGetsNoReply) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    Bytes frame = BuildPlainFrame(0, CMD_WRITE_CONFIG, Unified(0xDC, 7, false).bytes);
    // The block inside is sealed correctly; only the frame's last byte, its sum, is spoiled.
    frame.back() ^= 0x01;
    EXPECT_EQ(Exchange(frame, 6), Bytes{});
    EXPECT_EQ(m_device->StoredConfig(), kFactoryBlock);
}

TEST_F(DeviceTest, StoredBlockWithWrongSumFailsTheRead) {
    StartDevice();
    ConfigBlock bad = Unified(0xB8, 1, false);
    bad.bytes[kBlockSum] ^= 0x80;
    // Placed in the device directly, because a write with a wrong block sum is refused and would
    // leave the old block there.
    m_device->SetStoredConfig(bad);
    ASSERT_TRUE(Open(9600));
    ConfigBlock read;
    EXPECT_FALSE(ReadConfig(read));
}

TEST_F(DeviceTest, ConfigurationCommandsAnswerOnlyAtAddressZero) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    EXPECT_EQ(Exchange(BuildPlainFrame(1, CMD_READ_CONFIG), 26), Bytes{});
    EXPECT_EQ(Exchange(BuildPlainFrame(1, CMD_PROBE), 6), Bytes{});
    // A 21-byte block and 5 bytes of framing make 26. This answer shows that the silence above
    // comes from address 1, not from a dead line.
    EXPECT_EQ(Exchange(BuildPlainFrame(0, CMD_READ_CONFIG), 26).size(), 26u);
}

} // namespace

// At 4800 bit/s a 26-byte write is 54 ms on the wire; the reply window starts only once it
// has left, so a device that turns around in 45 ms is heard.
TEST_F(DeviceTest, SlowLineWriteGetsItsAcknowledgement) {
    ZarqOptions options;
    options.rate = 4800;
    // 26 bytes of 10 bits are 260 bits, and 260 / 4800 is 54 ms; with this turnaround the answer
    // starts about 99 ms after the write begins.
    options.turnaround = std::chrono::milliseconds(45);
    StartDevice(options);
    ASSERT_TRUE(Open(4800));
    EXPECT_TRUE(WriteConfig(FactoryBlock(4800, 1)));
    ConfigBlock block;
    EXPECT_TRUE(ReadConfig(block));
    EXPECT_EQ(block, FactoryBlock(4800, 1));
}
