// The device answers only at its active rate, and a written rate or ID waits for a power cycle.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "protocol/config_exchange.h"

#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/ioctl.h>

namespace {

class ProbeScan : public ::testing::TestWithParam<int>, public DeviceFixture {};

// The connection scan: open, probe, close at each rate of the scan order.
TEST_P(ProbeScan, AnswersOnlyAtItsRate) {
    const int deviceRate = GetParam();
    ZarqOptions options;
    options.rate = deviceRate;
    StartDevice(options);
    for (const int rate : kScanOrder) {
        ASSERT_TRUE(Open(rate));
        EXPECT_EQ(Probe(), rate == deviceRate) << "probe at " << rate;
        ClosePort();
    }
    // Every probe reached the device, answered or not, at the rate it was sent at.
    ASSERT_TRUE(m_device->WaitForFrames(kScanOrder.size(), kWaitLimit));
    const std::vector<ReceivedFrame> frames = m_device->Frames();
    ASSERT_EQ(frames.size(), kScanOrder.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].lineSpeed, kScanOrder[i]);
        EXPECT_EQ(frames[i].bytes, Bytes(kProbeRequest.begin(), kProbeRequest.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(ScanOrder, ProbeScan, ::testing::ValuesIn(kScanOrder),
                         [](const auto& row) { return std::to_string(row.param); });

ConfigBlock Block(uint8_t baudCode, uint8_t deviceId) {
    UnifiedSettings settings;
    settings.baudCode = baudCode;
    settings.deviceId = deviceId;
    return EncodeUnifiedBlock(settings);
}

TEST_F(DeviceTest, WrittenRateAndIdTakeEffectAfterPowerCycle) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    const ConfigBlock written = Block(0xDC, 5); // 19200 bit/s, ID 5
    ASSERT_TRUE(WriteConfig(written));
    EXPECT_EQ(m_device->StoredConfig(), written);

    // Still the old rate and ID until the power is switched.
    EXPECT_EQ(m_device->ActiveRate(), 9600);
    EXPECT_EQ(m_device->ActiveId(), 1);
    EXPECT_TRUE(Probe());
    EXPECT_EQ(Command(1, CMD_VOLUME_UP), ShortReply(1, CMD_VOLUME_UP));
    EXPECT_EQ(Command(5, CMD_VOLUME_UP), Bytes{});

    m_device->PowerCycle();
    EXPECT_EQ(m_device->ActiveRate(), 19200);
    EXPECT_EQ(m_device->ActiveId(), 5);
    ASSERT_TRUE(Open(9600));
    EXPECT_FALSE(Probe());
    ASSERT_TRUE(Open(19200));
    EXPECT_TRUE(Probe());
    EXPECT_EQ(Command(5, CMD_VOLUME_UP), ShortReply(5, CMD_VOLUME_UP));
    EXPECT_EQ(Command(1, CMD_VOLUME_UP), Bytes{});
    ConfigBlock read;
    ASSERT_TRUE(ReadConfig(read));
    EXPECT_EQ(read, written);
}

TEST_F(DeviceTest, BaudCodeOutsideTheTableStartsAt4800) {
    StartDevice();
    m_device->SetStoredConfig(Block(0x00, 9));
    m_device->PowerCycle();
    EXPECT_EQ(m_device->ActiveRate(), 4800);
    ASSERT_TRUE(Open(4800));
    EXPECT_TRUE(Probe());
}

TEST_F(DeviceTest, RecordsEveryFrameWithItsLineSpeed) {
    StartDevice();
    const Bytes probe(kProbeRequest.begin(), kProbeRequest.end());
    const Bytes play = BuildPlainFrame(1, CMD_PLAY, Bytes{1, 2, 3});
    const auto modbus = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
    ASSERT_TRUE(Open(4800));
    EXPECT_FALSE(Probe());
    ASSERT_TRUE(Open(9600));
    EXPECT_TRUE(Probe());
    EXPECT_EQ(Command(1, CMD_PLAY, Bytes{1, 2, 3}), ShortReply(1, CMD_PLAY));
    EXPECT_EQ(Exchange(Bytes(modbus.begin(), modbus.end()), 8),
              Bytes(modbus.begin(), modbus.end()));

    ASSERT_TRUE(m_device->WaitForFrames(4, kWaitLimit));
    const std::vector<ReceivedFrame> expected{
        {probe, 4800}, {probe, 9600}, {play, 9600}, {Bytes(modbus.begin(), modbus.end()), 9600}};
    EXPECT_EQ(m_device->Frames(), expected);
    m_device->ClearFrames();
    EXPECT_TRUE(m_device->Frames().empty());
}

// A frame ends at a silence: two halves written apart are two frames, and neither is valid.
TEST_F(DeviceTest, SilenceEndsAFrame) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    const Bytes first{0xF0, 0x00, 0x05};
    const Bytes second{0x00, 0xF5};
    Send(first);
    ASSERT_TRUE(m_device->WaitForFrames(1, kWaitLimit));
    Send(second);
    ASSERT_TRUE(m_device->WaitForFrames(2, kWaitLimit));
    const std::vector<ReceivedFrame> expected{{first, 9600}, {second, 9600}};
    EXPECT_EQ(m_device->Frames(), expected);
    EXPECT_EQ(m_device->ReplyCount(), 0u);
}

// A whole request ends its frame at once, as a device's parser sees it: two requests in one
// burst are two frames, each answered.
TEST_F(DeviceTest, WholeRequestEndsAFrameWithoutSilence) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    const Bytes probe(kProbeRequest.begin(), kProbeRequest.end());
    const ModbusFrame pause = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
    Bytes burst = probe;
    burst.insert(burst.end(), pause.begin(), pause.end());
    Send(burst);
    ASSERT_TRUE(m_device->WaitForReplies(2, kWaitLimit));
    const std::vector<ReceivedFrame> expected{{probe, 9600},
                                              {Bytes(pause.begin(), pause.end()), 9600}};
    EXPECT_EQ(m_device->Frames(), expected);
}

TEST_F(DeviceTest, GarbageAtWrongRateIsNoIdentification) {
    ZarqOptions options;
    options.garbageAtWrongRate = true;
    StartDevice(options);
    ASSERT_TRUE(Open(4800));
    const Bytes seen = Exchange(Bytes(kProbeRequest.begin(), kProbeRequest.end()), 5);
    EXPECT_EQ(seen.size(), kProbeRequest.size());
    EXPECT_EQ(std::ranges::count(seen, kStartByte), 0);
    EXPECT_FALSE(Probe());
    ASSERT_TRUE(Open(9600));
    EXPECT_TRUE(Probe());
}

TEST_F(DeviceTest, LineTimeDelaysTheReply) {
    ZarqOptions options;
    options.turnaround = std::chrono::milliseconds(150);
    StartDevice(options);
    ASSERT_TRUE(Open(9600));
    const auto start = std::chrono::steady_clock::now();
    Send(Bytes(kProbeRequest.begin(), kProbeRequest.end()));
    ASSERT_TRUE(m_device->WaitForReplies(1, kWaitLimit));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    std::array<uint8_t, 6> reply{};
    EXPECT_EQ(ReadPort(reply.data(), 6), 6);
    EXPECT_EQ(reply, kProbeReply);
}

// A device that answers late: the tool has moved on to the next rate of the scan by then.
struct LateCase {
    const char* name;
    bool garbageAtWrongRate;
};

void PrintTo(const LateCase& row, std::ostream* os) {
    *os << row.name;
}

class LateReply : public ::testing::TestWithParam<LateCase>, public DeviceFixture {
protected:
    // The device's thread writes to the log below: it ends before the log does.
    ~LateReply() override { m_device.reset(); }

    void StartLateDevice() {
        ZarqOptions options;
        options.turnaround = std::chrono::milliseconds(130);
        options.garbageAtWrongRate = GetParam().garbageAtWrongRate;
        options.log = [this](std::string_view line) {
            std::lock_guard lock(m_logMutex);
            m_log.emplace_back(line);
        };
        StartDevice(options);
    }

    bool Logged(std::string_view part) {
        std::lock_guard lock(m_logMutex);
        return std::ranges::any_of(
            m_log, [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// A UART at the old rate garbles the reply: the far side at the new rate never sees it whole.
TEST_P(LateReply, ReplyDueAfterARateChangeIsNeverSentWhole) {
    StartLateDevice();
    ASSERT_TRUE(Open(9600));
    Send(Bytes(kProbeRequest.begin(), kProbeRequest.end()));
    ASSERT_TRUE(m_device->WaitForFrames(1, kWaitLimit));
    ASSERT_TRUE(Open(4800));
    if (GetParam().garbageAtWrongRate) {
        ASSERT_TRUE(m_device->WaitForReplies(1, kWaitLimit));
        std::array<uint8_t, kProbeReply.size()> seen{};
        EXPECT_EQ(ReadPort(seen.data(), static_cast<int>(seen.size())), 6);
        EXPECT_EQ(std::ranges::count(seen, kStartByte), 0);
    } else {
        ASSERT_TRUE(WaitUntil([&] { return Logged("before the reply was due"); }));
        uint8_t byte = 0;
        EXPECT_EQ(ReadPort(&byte, 1), 0);
        EXPECT_EQ(m_device->ReplyCount(), 0u);
    }
    // The device is not stuck: back at its rate it answers again.
    const std::size_t replies = m_device->ReplyCount();
    ASSERT_TRUE(Open(9600));
    Send(Bytes(kProbeRequest.begin(), kProbeRequest.end()));
    ASSERT_TRUE(m_device->WaitForReplies(replies + 1, kWaitLimit));
    std::array<uint8_t, kProbeReply.size()> reply{};
    EXPECT_EQ(ReadPort(reply.data(), static_cast<int>(reply.size())), 6);
    EXPECT_EQ(reply, kProbeReply);
}

// The scan must not take a 9600 bit/s device that answers too late for a 4800 bit/s one.
TEST_P(LateReply, ScanTakesNoLateDeviceForTheNextRate) {
    StartLateDevice();
    for (const int rate : kScanOrder) {
        ASSERT_TRUE(Open(rate));
        // The 9600 probe may still be answered in time on a slow machine; no other may.
        if (rate != 9600)
            EXPECT_FALSE(Probe()) << "identified at " << rate;
        else
            Probe();
        ClosePort();
    }
}

const LateCase kLateCases[] = {{"Silent", false}, {"Garbled", true}};

INSTANTIATE_TEST_SUITE_P(RateChange, LateReply, ::testing::ValuesIn(kLateCases),
                         [](const auto& row) { return std::string(row.param.name); });

bool ExclusiveModeSet(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return true; // EBUSY: refused by the mode itself (not root)
    int exclusive = 0;
    return ioctl(fd.Fd(), TIOCGEXCL, &exclusive) != 0 || exclusive != 0;
}

// A tool that ended with the port open must not lock every later non-root tool out.
TEST_F(DeviceTest, ClearsExclusiveModeLeftByAToolThatEnded) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    ASSERT_TRUE(ExclusiveModeSet(m_device->SlavePath()));
    // As a tool that ended with the port open leaves it: the mode set, nobody holding the lock.
    ClosePort();
    {
        const UniqueFd other(open(m_device->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(other);
        ASSERT_EQ(ioctl(other.Fd(), TIOCEXCL), 0);
    }
    ASSERT_TRUE(ExclusiveModeSet(m_device->SlavePath()));
    EXPECT_TRUE(WaitUntil([&] { return !ExclusiveModeSet(m_device->SlavePath()); }));
    EXPECT_TRUE(Open(9600));
    EXPECT_TRUE(Probe());
}

// While the tool holds the port the mode stays: its lock is held. Runs past a few of the
// device's idle checks.
TEST_F(DeviceTest, KeepsExclusiveModeWhileThePortIsHeld) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(Command(1, CMD_VOLUME_UP), ShortReply(1, CMD_VOLUME_UP));
        ASSERT_TRUE(ExclusiveModeSet(m_device->SlavePath()));
    }
}

} // namespace
