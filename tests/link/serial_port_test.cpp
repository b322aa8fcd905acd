/*
 * Drives the port functions against a pseudo-terminal whose master end plays the device. The open
 * port is one global, g_hPort, so a test first opens it, then reads, writes or purges through it
 * while DeviceSends or the master descriptor acts as the far side. Time limits are checked from
 * both ends: a lower bound shows that a time-out really ran, an upper bound that a call did not
 * wait for it. Exclusive mode and line settings are looked at through a second descriptor, not
 * through the port's own answers.
 */
#include "port_fixture.h"
#include "tests/support/device_turnaround.h"

#include "link/com_names.h"
#include "tests/support/fd_io.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <numeric>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds, so 99.9 ms counts as 99 and a check for at least 100 passes
// only once the full 100 ms are over.
long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The first assertion guards against a port left open by an earlier test in the same process.
// Purging and closing must be harmless with no port, as they return nothing to check.
TEST(SerialPortClosed, TransfersFailWithoutTouchingAnyDevice) {
    ASSERT_FALSE(g_hPort);
    uint8_t buffer[6] = {};
    EXPECT_EQ(WritePort(buffer, 6), -1);
    EXPECT_EQ(ReadPort(buffer, 6), -1);
    PurgePort();
    ClosePort();
    EXPECT_FALSE(g_hPort);
}

TEST(SerialPortClosed, MissingPathFailsAndLeavesNoPort) {
    EXPECT_EQ(OpenPort("/dev/orvantis-no-such-port", 9600), 0);
    EXPECT_FALSE(g_hPort);
    const uint8_t byte = 0;
    EXPECT_EQ(WritePort(&byte, 1), -1);
    // A null path fails with the same 0 as a missing device.
    EXPECT_EQ(OpenPort(nullptr, 9600), 0);
}

// An open that fails at any step closes the port that was open and leaves neither a port,
// a lock nor the exclusive mode behind.
struct FailedOpen {
    const char* name;
    bool terminal; // the pseudo-terminal; otherwise a plain file
    // The two bad rates go with a real terminal and the plain file with a good rate, so each row
    // can fail for one reason only.
    int baud;
};

class FailedReopen : public PortFixture, public ::testing::WithParamInterface<FailedOpen> {};

TEST_P(FailedReopen, LeavesNoPortAndNoExclusiveMode) {
    const std::string plainFile = (m_dir / "not-a-terminal").string();
    const UniqueFd created(open(plainFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(created);
    // Opened before the port is, because exclusive mode makes later opens fail with EBUSY for
    // anyone but root. A descriptor that is already open keeps working.
    UniqueFd observer(open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(observer);
    // A working port has to be open first, or there would be nothing for the failed open to close.
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);

    const std::string path = GetParam().terminal ? m_pty.SlavePath() : plainFile;
    EXPECT_EQ(OpenPort(path.c_str(), GetParam().baud), 0);
    EXPECT_FALSE(g_hPort);
    const uint8_t byte = 0;
    EXPECT_EQ(WritePort(&byte, 1), -1);
    EXPECT_EQ(PortExists(3), 1);
    // Starts at -1 so that a value the ioctl never filled in cannot pass for "not exclusive".
    int exclusive = -1;
    ASSERT_EQ(ioctl(observer.Fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedReopen,
                         ::testing::Values(FailedOpen{"NoTerminal", false, 9600},
                                           FailedOpen{"RateZero", true, 0},
                                           FailedOpen{"RateNegative", true, -9600}),
                         [](const auto& row) { return std::string(row.param.name); });

// No ClosePort in between: the second open has to let go of the first one's exclusive hold before
// it can take the path again. The new rate shows that the settings were applied anew.
TEST_F(PortFixture, ReopeningTheSamePathSucceeds) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    EXPECT_EQ(OpenPort(m_pty.SlavePath().c_str(), 19200), 1);
    EXPECT_EQ(m_pty.LineSpeed(), 19200);
}

// Exclusive mode does not stop root from opening a terminal, so a trial open alone would report
// the held port as free when the tests run as root.
TEST_F(PortFixture, PortHeldOpenIsNotOfferedEvenToRoot) {
    EXPECT_EQ(PortExists(3), 1);
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    EXPECT_EQ(PortExists(3), 0);
    EXPECT_EQ(CheckPortAccess(3), PortAccess::Busy);
    ClosePort();
    EXPECT_EQ(PortExists(3), 1);
}

// The mode belongs to the terminal, not to a descriptor. The observer keeps the terminal alive
// after ClosePort, so the mode would stay set if closing did not clear it.
TEST_F(PortFixture, ExclusiveModeEndsWithThePort) {
    UniqueFd observer(open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(observer);
    int exclusive = -1;
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    ASSERT_EQ(ioctl(observer.Fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ClosePort();
    ASSERT_EQ(ioctl(observer.Fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

class LineRate : public PortFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LineRate, FarSideSeesTheRateAnd8N1) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), GetParam()), 1);
    EXPECT_EQ(m_pty.LineSpeed(), GetParam());
    // The master shares the slave's settings.
    termios tio{};
    ASSERT_EQ(tcgetattr(m_pty.MasterFd(), &tio), 0);
    // CSIZE masks a field of several bits, so it is compared with CS8 as a whole; the clear PARENB
    // and CSTOPB below mean no parity and one stop bit.
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(tio.c_cflag & PARENB, tcflag_t{0});
    EXPECT_EQ(tio.c_cflag & CSTOPB, tcflag_t{0});
}

INSTANTIATE_TEST_SUITE_P(ScanRates, LineRate,
                         ::testing::Values(9600, 4800, 14400, 19200, 38400, 57600, 115200));

// The values 0 to 255 include carriage return, newline, the interrupt character and XON/XOFF,
// which a terminal not in raw mode would translate, act on or swallow.
TEST_F(PortFixture, EveryByteValuePassesUnchangedBothWays) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);

    ASSERT_EQ(WritePort(all.data(), 256), 256);
    EXPECT_EQ(ReadUpTo(m_pty.MasterFd(), 256), all);

    // At once on a pseudo-terminal, after the line time they would take.
    WaitAsADeviceWould(0, all.size(), 9600);
    ASSERT_EQ(write(m_pty.MasterFd(), all.data(), all.size()), 256);
    std::vector<uint8_t> received(256);
    EXPECT_EQ(ReadPort(received.data(), 256), 256);
    EXPECT_EQ(received, all);
}

// A time-out is no failure: the count is what came before it.
struct TimeOutCase {
    const char* name;
    // Must stay shorter than the 6 bytes the test asks for, or the read would be complete before
    // its time-out.
    std::vector<uint8_t> sent;
};

class ReadTimeOut : public PortFixture, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(ReadTimeOut, GivesWhatCameAfterTheTimeOut) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    DeviceSends(GetParam().sent);
    uint8_t buffer[6] = {};
    const auto start = Clock::now();
    const int count = ReadPort(buffer, 6);
    EXPECT_GE(MillisecondsSince(start), 100);
    ASSERT_EQ(count, static_cast<int>(GetParam().sent.size()));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + count), GetParam().sent);
    EXPECT_FALSE(PortLineLost());
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadTimeOut,
                         ::testing::Values(TimeOutCase{"Silent", {}},
                                           TimeOutCase{"ShortReply", {0xF0, 0x01, 0x06}}),
                         [](const auto& row) { return std::string(row.param.name); });

// A large count gives a time-out of over a second, so "returned early" has a wide margin
// on a loaded machine.
constexpr int kLargeCount = 1000;

TEST_F(PortFixture, WaitingBytesAreReturnedWithoutWaitingForTheTimeOut) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    DeviceSends(std::vector<uint8_t>(kLargeCount, 0x5A));
    std::vector<uint8_t> buffer(kLargeCount);
    const auto start = Clock::now();
    EXPECT_EQ(ReadPort(buffer.data(), kLargeCount), kLargeCount);
    // Half of the 1100 ms time-out, that is 550 ms: a read that had all its bytes and still waited
    // would go past it.
    EXPECT_LT(MillisecondsSince(start), (kLargeCount + 100) / 2);
}

TEST_F(PortFixture, BytesArrivingInPiecesAreCollected) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    const std::vector<uint8_t> first(100, 0x01);
    const std::vector<uint8_t> second(kLargeCount - first.size(), 0x02);
    // ReadPort blocks the test's thread, so the device needs its own. A read that returned at the
    // first pause would give 100 instead of 1000.
    std::thread device([&] {
        DeviceSends(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DeviceSends(second);
    });
    std::vector<uint8_t> buffer(kLargeCount);
    EXPECT_EQ(ReadPort(buffer.data(), kLargeCount), kLargeCount);
    device.join();
    EXPECT_EQ(buffer.front(), 0x01);
    EXPECT_EQ(buffer.back(), 0x02);
}

TEST_F(PortFixture, PurgeDropsWaitingInput) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    DeviceSends({0x01, 0x02, 0x03});
    // Let the bytes reach the slave's queue before purging it.
    pollfd entry{g_hPort.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 1000), 1);
    PurgePort();
    uint8_t buffer[3] = {};
    // 0 and not -1: the purge empties the queue but leaves the port usable, so the read simply
    // times out.
    EXPECT_EQ(ReadPort(buffer, 3), 0);
}

TEST_F(PortFixture, HangUpOfTheFarSideIsAFailure) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    m_pty.CloseMaster();
    std::vector<uint8_t> buffer(kLargeCount);
    const auto start = Clock::now();
    // Unlike silence, which gives 0 after the full time-out, a hang-up gives -1 at once. The write
    // that follows fails too and leaves the flag set.
    EXPECT_EQ(ReadPort(buffer.data(), kLargeCount), -1);
    EXPECT_LT(MillisecondsSince(start), (kLargeCount + 100) / 2);
    EXPECT_TRUE(PortLineLost());
    EXPECT_EQ(WritePort(buffer.data(), 6), -1);
    EXPECT_TRUE(PortLineLost());
    // The flag belongs to the port: closing or opening anew clears it.
    ClosePort();
    EXPECT_FALSE(PortLineLost());
}

// Both cases return -1; PortLineLost is what tells a missing port from a line that was lost.
TEST_F(PortFixture, NoPortIsNoLostLine) {
    uint8_t byte = 0;
    EXPECT_EQ(ReadPort(&byte, 1), -1);
    EXPECT_FALSE(PortLineLost());
}

// The time-out of the largest count is still computed without overflow. The kernel fills
// only what came, so a small buffer serves.
TEST_F(PortFixture, LargestCountEndsAtAHangUp) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    DeviceSends({0xF0, 0x00});
    m_pty.CloseMaster();
    uint8_t buffer[6] = {};
    // INT_MAX plus 100 no longer fits an int. Sending more than 6 bytes here could overrun the
    // buffer, since the count passed is far larger than it.
    EXPECT_EQ(ReadPort(buffer, INT_MAX), -1);
}

// Fills the line towards the device until it takes no more for a while.
void FillLine(int fd) {
    const std::vector<uint8_t> chunk(4096, 0xA5);
    for (;;) {
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
        pollfd entry{fd, POLLOUT, 0};
        // A refused write is not yet the end, as the pseudo-terminal may still move bytes on and
        // make room. Only 50 ms without room count as full.
        if (poll(&entry, 1, 50) == 0)
            return;
    }
}

TEST_F(PortFixture, WriteOnABlockedLineTimesOutWithAPartialCount) {
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
    FillLine(g_hPort.Fd());
    const std::vector<uint8_t> bytes(50, 0x11);
    const auto start = Clock::now();
    const int written = WritePort(bytes.data(), 50);
    // Some bytes may still fit, so any count from 0 to 49 is right; a blocked line is a time-out,
    // not the -1 of a failure.
    EXPECT_GE(written, 0);
    EXPECT_LT(written, 50);
    EXPECT_GE(MillisecondsSince(start), 100);
}

// An empty handler rather than SIG_IGN, because an ignored signal would not interrupt poll at all.
void IgnoreSignal(int) {}

// Signals that arrive while a read waits neither end it early nor make it fail.
TEST_F(PortFixture, SignalsDuringAReadAreRetried) {
    struct sigaction action {};
    action.sa_handler = IgnoreSignal; // no SA_RESTART: poll returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);

    std::atomic<bool> done{false};
    const pthread_t reader = pthread_self();
    std::thread signaller([&] {
        while (!done) {
            // Aimed at the reading thread, so that its wait is the one interrupted. At one signal
            // per 5 ms, a read that began its full time-out again after each would never end.
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    uint8_t buffer[6] = {};
    const auto start = Clock::now();
    const int count = ReadPort(buffer, 6);
    // Taken before the join, so that the signaller's last sleep is not counted as reading time.
    const long took = MillisecondsSince(start);
    done = true;
    signaller.join();
    // Only after the join: a SIGUSR1 that met the restored default action would end the whole test
    // process.
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(count, 0);
    EXPECT_GE(took, 100);
}

} // namespace
