// Requests sent back to back: every one is answered, in order, and the record stays bounded.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "tests/support/fd_io.h"

namespace {

const Bytes kProbe(kProbeRequest.begin(), kProbeRequest.end());
const Bytes kProbeAnswer(kProbeReply.begin(), kProbeReply.end());
const Bytes kPlay = BuildPlainFrame(1, CMD_PLAY, std::array<uint8_t, 1>{3});
const ModbusFrame kModbusPause = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
const Bytes kModbusEcho(kModbusPause.begin(), kModbusPause.end());

struct BurstCase {
    const char* name;
    int rate;
    bool lineTime;
    std::chrono::milliseconds extraDelay;
    int count;  // requests in the burst
    bool mixed; // plain and Modbus requests in turn (6 and 8 bytes), else probes
};

void PrintTo(const BurstCase& row, std::ostream* os) {
    *os << row.name;
}

// A burst far longer than one read of the device: a request is always split between reads.
const BurstCase kBursts[] = {
    {"ProbesWithLineTimeAt115200", 115200, true, std::chrono::milliseconds(0), 2000, false},
    {"ProbesWithDelayedRepliesAt9600", 9600, false, std::chrono::milliseconds(1), 300, false},
    {"MixedWithLineTimeAt57600", 57600, true, std::chrono::milliseconds(0), 600, true},
};

class Burst : public ::testing::TestWithParam<BurstCase>, public DeviceFixture {};

TEST_P(Burst, EveryRequestIsAnsweredInOrder) {
    const BurstCase& c = GetParam();
    ZarqOptions options;
    options.rate = c.rate;
    options.emulateLineTime = c.lineTime;
    options.turnaround = {}; // the burst's replies must fit one read's time-out
    options.faults.extraDelay = c.extraDelay;
    StartDevice(options);
    ASSERT_TRUE(Open(c.rate));

    Bytes requests;
    Bytes expected;
    for (int i = 0; i < c.count; ++i) {
        const bool modbus = c.mixed && i % 2 == 1;
        const Bytes& request = c.mixed ? (modbus ? kModbusEcho : kPlay) : kProbe;
        const Bytes reply =
            c.mixed ? (modbus ? kModbusEcho : ShortReply(1, CMD_PLAY)) : kProbeAnswer;
        requests.insert(requests.end(), request.begin(), request.end());
        expected.insert(expected.end(), reply.begin(), reply.end());
    }
    // On the descriptor: the link would take the replies that come while the burst is still
    // being written as stale.
    ASSERT_TRUE(WriteAll(g_hPort.Fd(), requests));
    Bytes replies(expected.size());
    const int count = ReadPort(replies.data(), static_cast<int>(replies.size()));
    replies.resize(static_cast<std::size_t>(std::max(count, 0)));
    EXPECT_EQ(replies.size(), expected.size());
    EXPECT_TRUE(replies == expected)
        << "the replies differ from byte "
        << std::ranges::mismatch(replies, expected).in1 - replies.begin();
    EXPECT_EQ(m_device->FrameCount(), static_cast<std::size_t>(c.count));
    // The device counts a reply after writing it: the tool may have read it already.
    EXPECT_TRUE(m_device->WaitForReplies(static_cast<std::size_t>(c.count), kWaitLimit));
    EXPECT_EQ(m_device->ReplyCount(), static_cast<std::size_t>(c.count));
}

INSTANTIATE_TEST_SUITE_P(BackToBack, Burst, ::testing::ValuesIn(kBursts),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeviceTest, RecordKeepsTheNewestFramesAndCountsAll) {
    ZarqOptions options;
    options.frameRecordLimit = 3;
    StartDevice(options);
    ASSERT_TRUE(Open(9600));
    std::vector<ReceivedFrame> sent;
    for (uint8_t segment = 1; segment <= 5; ++segment) {
        EXPECT_EQ(Command(1, CMD_PLAY, {segment}), ShortReply(1, CMD_PLAY));
        sent.push_back({BuildPlainFrame(1, CMD_PLAY, std::array{segment}), 9600});
    }
    EXPECT_TRUE(m_device->WaitForFrames(5, kWaitLimit));
    EXPECT_EQ(m_device->FrameCount(), 5u);
    EXPECT_EQ(m_device->Frames(), std::vector<ReceivedFrame>(sent.end() - 3, sent.end()));

    m_device->ClearFrames();
    EXPECT_EQ(m_device->FrameCount(), 0u);
    EXPECT_TRUE(m_device->Frames().empty());
    EXPECT_TRUE(Probe());
    EXPECT_TRUE(m_device->WaitForFrames(1, kWaitLimit));
}

TEST_F(DeviceTest, RecordOfNoFramesStillCountsThem) {
    ZarqOptions options;
    options.frameRecordLimit = 0;
    StartDevice(options);
    ASSERT_TRUE(Open(9600));
    EXPECT_TRUE(Probe());
    EXPECT_TRUE(m_device->WaitForFrames(1, kWaitLimit));
    EXPECT_TRUE(m_device->Frames().empty());
}

// One exchange after the other, as fast as the pseudo-terminal allows: the tool's side moves
// the bytes on the port's descriptor itself, without the link's wait for the line time.
TEST_F(DeviceTest, LongRunLosesNoExchangeAndKeepsTheRecordBounded) {
    constexpr std::size_t kExchanges = 100'000;
    constexpr std::size_t kLimit = 16;
    ZarqOptions options;
    options.rate = 115200;
    options.emulateLineTime = false; // the device's own pace, not a line's
    options.frameRecordLimit = kLimit;
    StartDevice(options);
    ASSERT_TRUE(Open(115200));
    std::size_t lost = 0;
    for (std::size_t i = 0; i < kExchanges; ++i) {
        const bool modbus = i % 2 == 1;
        const Bytes& request = modbus ? kModbusEcho : kPlay;
        const Bytes expected = modbus ? kModbusEcho : ShortReply(1, CMD_PLAY);
        lost +=
            !WriteAll(g_hPort.Fd(), request) || ReadUpTo(g_hPort.Fd(), expected.size()) != expected;
    }
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(m_device->FrameCount(), kExchanges);
    EXPECT_TRUE(m_device->WaitForReplies(kExchanges, kWaitLimit));
    EXPECT_EQ(m_device->ReplyCount(), kExchanges);
    EXPECT_EQ(m_device->Frames().size(), kLimit);
}

} // namespace
