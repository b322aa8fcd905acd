// Faults of the line rather than of the device: an echo of everything the tool sends, and
// bytes that arrive right after the tool purged its port.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "tests/support/fd_io.h"

#include <numeric>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Bytes kProbe(kProbeRequest.begin(), kProbeRequest.end());
const Bytes kProbeAnswer(kProbeReply.begin(), kProbeReply.end());
const Bytes kVolumeReply = ShortReply(1, CMD_VOLUME_UP);

Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes EveryByteValue() {
    Bytes bytes(256);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// On the port's descriptor: the link's own write takes echoes and stale bytes off.
void Put(const Bytes& bytes) {
    ASSERT_TRUE(WriteAll(g_hPort.Fd(), bytes));
}

// The next `count` bytes the tool receives.
Bytes Received(std::size_t count) {
    return ReadUpTo(g_hPort.Fd(), count, kWaitLimit);
}

struct EchoCase {
    const char* name;
    FaultSwitches faults;
    int portRate;
    Bytes sent;
    Bytes received; // in order
    std::size_t replies;
};

void PrintTo(const EchoCase& row, std::ostream* os) {
    *os << row.name;
}

const EchoCase kEchoCases[] = {
    {"AtOnceThenTheReply", {.echoAfter = 0ms}, 9600, kProbe, Joined(kProbe, kProbeAnswer), 1},
    // An adapter that holds what it receives back holds the reply back as long.
    {"LateThenTheReply", {.echoAfter = 60ms}, 9600, kProbe, Joined(kProbe, kProbeAnswer), 1},
    {"LoopbackPlug", {.silent = true, .echoAfter = 16ms}, 9600, kProbe, kProbe, 0},
    {"AtAWrongRate", {.echoAfter = 0ms}, 19200, kProbe, kProbe, 0},
    {"EveryByteValue",
     {.silent = true, .echoAfter = 0ms},
     9600,
     EveryByteValue(),
     EveryByteValue(),
     0},
};

class LineEcho : public ::testing::TestWithParam<EchoCase>, public DeviceFixture {};

TEST_P(LineEcho, GivesBackEveryByteAfterItsDelay) {
    const EchoCase& c = GetParam();
    StartDevice();
    m_device->SetFaults(c.faults);
    ASSERT_TRUE(Open(c.portRate));
    const Clock::time_point start = Clock::now();
    Put(c.sent);
    EXPECT_EQ(Received(c.received.size()), c.received);
    EXPECT_GE(Clock::now() - start, *c.faults.echoAfter);
    // The device counts a reply once its write is done, which can be just after the bytes
    // were read here; an echo is no reply.
    if (c.replies > 0) {
        EXPECT_TRUE(m_device->WaitForReplies(c.replies, kWaitLimit));
    }
    EXPECT_EQ(m_device->ReplyCount(), c.replies);
}

INSTANTIATE_TEST_SUITE_P(Echoes, LineEcho, ::testing::ValuesIn(kEchoCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeviceTest, InjectionFollowsEachPurgeAndNothingElse) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    ASSERT_TRUE(m_device->WaitForPurges(1, kWaitLimit)); // the open's
    const std::size_t purges = m_device->PurgeCount();
    m_device->SetFaults({.injectAfterPurge = kVolumeReply});

    Put(kProbe); // no purge: the reply alone
    EXPECT_EQ(ReadUpTo(g_hPort.Fd(), 2 * kProbeAnswer.size(), 300ms), kProbeAnswer);

    // It lands after the purge, before the request has left.
    PurgePort();
    Put(kProbe);
    EXPECT_EQ(Received(kVolumeReply.size() + kProbeAnswer.size()),
              Joined(kVolumeReply, kProbeAnswer));
    EXPECT_EQ(m_device->PurgeCount(), purges + 1);
    // Counted once the device's write is done, which can be just after the bytes came here.
    EXPECT_TRUE(m_device->WaitForReplies(2, kWaitLimit));
    EXPECT_EQ(m_device->ReplyCount(), 2u);
}

} // namespace
