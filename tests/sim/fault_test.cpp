// Each fault switch, and what the tool's side of the protocol then makes of the reply.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "protocol/config_exchange.h"

namespace {

// Runs the tool's reading code against a device that misbehaves in one chosen way at a time. Each
// table row pairs a set of fault switches with one exchange and the result the tool's side should
// report; the parameterised test starts a device, sets the faults, opens the port at 9600 and
// compares what Observe returns with that row. The separate tests after it cover what a single
// exchange cannot show: switching faults while the device runs, bytes left behind in the input,
// and a line that hangs up.
enum class Exchange { Probe, HuntOfOne, HuntOfTen, ReadConfig, WriteConfig, Modbus };

// For a probe, a config read or a config write only the flag carries information: reply stays
// empty on both sides, so comparing it always succeeds there.
struct Outcome {
    bool accepted = false; // the protocol side took the reply as good
    Bytes reply;           // for hunts and Modbus: the bytes it hands on
};

struct FaultCase {
    const char* name;
    // Switches a row does not name keep their defaults, so {} is a device without faults.
    FaultSwitches faults;
    Exchange exchange;
    Outcome expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; without it a failing row would be printed as raw bytes.
void PrintTo(const FaultCase& row, std::ostream* os) {
    *os << row.name;
}

// The third byte is the length of the whole frame, 6, and the last is the low byte of the sum
// before it: F0 + 01 + 06 + 05 + 00 = FC. The table below copies these constants while it is
// initialised, so they must stay defined above it.
const Bytes kVolumeReply = ShortReply(1, CMD_VOLUME_UP); // F0 01 06 05 00 FC
const Bytes kPlayReply = ShortReply(1, CMD_PLAY);
const ModbusFrame kModbusRequest = BuildWriteRegisterFrame(1, CMD_VOLUME_UP, 0);
const Bytes kModbusEcho(kModbusRequest.begin(), kModbusRequest.end());

// Flips every bit of the checksum byte, so FC becomes 03. The argument must not be empty, since
// back() needs a last byte.
Bytes Inverted(Bytes bytes) {
    bytes.back() ^= 0xFF;
    return bytes;
}

// Some rows sit on either side of a limit: a hunt with ten tries still finds the reply behind nine
// stray bytes, but not behind ten. Others show where the hunt is lenient: it hands on a reply cut
// to three bytes or with a wrong checksum, while probe, config and Modbus exchanges refuse such
// replies.
const FaultCase kFaultCases[] = {
    {"NoFault", {}, Exchange::Probe, {true, {}}},
    {"SilentProbe", {.silent = true}, Exchange::Probe, {false, {}}},
    {"SilentCommand", {.silent = true}, Exchange::HuntOfTen, {false, {}}},
    {"SilentWrite", {.silent = true}, Exchange::WriteConfig, {false, {}}},
    {"StrayBeforeProbe", {.strayBytes = 1}, Exchange::Probe, {false, {}}},
    {"StrayBeforeHuntOfOne", {.strayBytes = 1}, Exchange::HuntOfOne, {false, {}}},
    {"NineStraysHuntOfTen", {.strayBytes = 9}, Exchange::HuntOfTen, {true, kPlayReply}},
    {"TenStraysHuntOfTen", {.strayBytes = 10}, Exchange::HuntOfTen, {false, {}}},
    {"StrayBeforeRead", {.strayBytes = 1}, Exchange::ReadConfig, {false, {}}},
    {"LateProbe", {.extraDelay = std::chrono::milliseconds(300)}, Exchange::Probe, {false, {}}},
    {"LateHuntOfTen",
     {.extraDelay = std::chrono::milliseconds(300)},
     Exchange::HuntOfTen,
     {true, kPlayReply}},
    {"LateModbus", {.extraDelay = std::chrono::milliseconds(300)}, Exchange::Modbus, {false, {}}},
    {"TruncatedHunt", {.truncateTo = 3}, Exchange::HuntOfOne, {true, {0xF0, 0x01, 0x06}}},
    {"TruncatedRead", {.truncateTo = 20}, Exchange::ReadConfig, {false, {}}},
    {"TruncatedWrite", {.truncateTo = 5}, Exchange::WriteConfig, {false, {}}},
    {"TruncatedModbus", {.truncateTo = 7}, Exchange::Modbus, {false, {}}},
    {"CorruptProbe", {.corruptChecksum = true}, Exchange::Probe, {false, {}}},
    {"CorruptHuntShownAsItCame",
     {.corruptChecksum = true},
     Exchange::HuntOfOne,
     {true, Inverted(kVolumeReply)}},
    {"CorruptRead", {.corruptChecksum = true}, Exchange::ReadConfig, {false, {}}},
    {"CorruptWrite", {.corruptChecksum = true}, Exchange::WriteConfig, {false, {}}},
    {"CorruptModbus", {.corruptChecksum = true}, Exchange::Modbus, {false, {}}},
    {"TrailingProbe", {.trailingBytes = 3}, Exchange::Probe, {true, {}}},
    {"TrailingRead", {.trailingBytes = 3}, Exchange::ReadConfig, {true, {}}},
    {"TrailingHunt", {.trailingBytes = 3}, Exchange::HuntOfOne, {true, kVolumeReply}},
    {"TrailingModbus", {.trailingBytes = 3}, Exchange::Modbus, {true, kModbusEcho}},
    // Noise of zeros whose sums happen to agree is no reply.
    {"ZerosProbe", {.zeroReply = true}, Exchange::Probe, {false, {}}},
    {"ZerosHunt", {.zeroReply = true}, Exchange::HuntOfOne, {false, {}}},
    {"ZerosRead", {.zeroReply = true}, Exchange::ReadConfig, {false, {}}},
    {"ZerosWrite", {.zeroReply = true}, Exchange::WriteConfig, {false, {}}},
    {"ZerosModbus", {.zeroReply = true}, Exchange::Modbus, {false, {}}},
    {"StaleAckAfterHunt", {.staleWriteAck = true}, Exchange::HuntOfOne, {true, kVolumeReply}},
    {"StaleAckAfterRead", {.staleWriteAck = true}, Exchange::ReadConfig, {true, {}}},
};

class FaultSwitch : public ::testing::TestWithParam<FaultCase>, public DeviceFixture {
protected:
    Outcome Observe(Exchange exchange) {
        // Starting from the device's own block gives WriteConfig valid content to send; ReadConfig
        // gets the same variable as its target, and only its verdict is checked.
        ConfigBlock block = m_device->StoredConfig();
        switch (exchange) {
        case Exchange::Probe:
            return {Probe(), {}};
        case Exchange::HuntOfOne:
            return Shown(Command(1, CMD_VOLUME_UP, {}, 1));
        case Exchange::HuntOfTen:
            return Shown(Command(1, CMD_PLAY, {3}, 10));
        case Exchange::ReadConfig:
            return {ReadConfig(block), {}};
        case Exchange::WriteConfig:
            return {WriteConfig(block), {}};
        case Exchange::Modbus:
            // Command does the purge and write for the hunts; this exchange has to do both itself
            // before it reads.
            PurgePort();
            WritePort(kModbusRequest.data(), static_cast<int>(kModbusRequest.size()));
            return Shown(ReadModbusReply(Bytes(kModbusRequest.begin(), kModbusRequest.end())));
        }
        // Reached only for a value outside the enumerators; every case above returns.
        return {};
    }

    // Elements of a braced list are evaluated from left to right, so empty() is asked before the
    // bytes are moved away. Swapping the two would break the flag.
    static Outcome Shown(Bytes reply) { return {!reply.empty(), std::move(reply)}; }
};

TEST_P(FaultSwitch, ProtocolSideSeesTheFault) {
    const FaultCase& c = GetParam();
    StartDevice();
    // Set before the port is opened, so the first request already meets the fault.
    m_device->SetFaults(c.faults);
    ASSERT_TRUE(Open(9600));
    const Outcome seen = Observe(c.exchange);
    EXPECT_EQ(seen.accepted, c.expected.accepted);
    // The flag alone would not tell a damaged reply from a whole one: TruncatedHunt is accepted
    // and differs only in its bytes.
    EXPECT_EQ(seen.reply, c.expected.reply);
}

// The row's name becomes part of the test name, so names must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Faults, FaultSwitch, ::testing::ValuesIn(kFaultCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeviceTest, SwitchesTakeEffectAtRuntime) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    EXPECT_TRUE(Probe());
    const FaultSwitches silent{.silent = true};
    m_device->SetFaults(silent);
    EXPECT_EQ(m_device->Faults(), silent);
    EXPECT_FALSE(Probe());
    // Replaces the whole set with defaults, which is what turns silence off again.
    m_device->SetFaults({});
    EXPECT_TRUE(Probe());
}

// The acknowledgement stays in the input once the reply before it has been taken.
TEST_F(DeviceTest, StaleAcknowledgementFollowsEachReply) {
    StartDevice();
    m_device->SetFaults({.staleWriteAck = true});
    ASSERT_TRUE(Open(9600));
    EXPECT_EQ(Command(1, CMD_VOLUME_UP, {}, 1), kVolumeReply);
    std::array<uint8_t, kStaleWriteAck.size()> left{};
    // Read directly, because another Command would purge the port first and throw the
    // acknowledgement away.
    EXPECT_EQ(ReadPort(left.data(), static_cast<int>(left.size())), static_cast<int>(left.size()));
    EXPECT_EQ(left, kStaleWriteAck);
}

TEST_F(DeviceTest, HangUpFailsTheLink) {
    StartDevice();
    m_device->SetFaults({.hangUp = true});
    ASSERT_TRUE(Open(9600));
    EXPECT_EQ(Command(1, CMD_VOLUME_UP), Bytes{});
    // The device hangs up on its own thread, so the flag may be set slightly after the tool's read
    // has returned.
    EXPECT_TRUE(WaitUntil([&] { return m_device->HungUp(); }));
    uint8_t byte = 0;
    // A lost line gives -1, unlike a quiet one, where the read gives 0.
    EXPECT_EQ(ReadPort(&byte, 1), -1);
}

// The line goes after part of one reply, as an adapter pulled mid-reply: the tool gets the
// bytes before the hang-up, then the lost line.
TEST_F(DeviceTest, HangUpAfterPartOfAReply) {
    StartDevice();
    m_device->SetFaults({.hangUpAfter = 3});
    ASSERT_TRUE(Open(9600));
    Send(Bytes(kProbeRequest.begin(), kProbeRequest.end()));
    std::array<uint8_t, 6> reply{};
    // The result is -1 although three bytes were stored: the loss of the line outranks the partial
    // count, and the buffer still shows what came before it.
    EXPECT_EQ(ReadPort(reply.data(), 6), -1);
    EXPECT_TRUE(PortLineLost());
    EXPECT_EQ(reply, (std::array<uint8_t, 6>{0xF0, 0x00, 0x06, 0, 0, 0}));
    EXPECT_TRUE(m_device->HungUp());
    EXPECT_EQ(m_device->ReplyCount(), 1u);
    EXPECT_EQ(m_device->Faults().hangUpAfter, -1); // once
}

} // namespace
