// A write lasts until the driver has sent the bytes. A pseudo-terminal sends at once, so the
// line is a scripted UART here: it takes bytes at once and sends one every 10 bit times of
// a clock that moves only when the link sleeps or waits.

#include "link/port_io.h"
#include "link/serial_port.h"
#include "sim/pseudo_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = PortIo::Clock;

// How the driver counts what it has not sent yet.
enum class Driver { Sends, NeverSends, CountsNothing };

class ScriptedUart final : public PortIo {
public:
    ScriptedUart(int rate, Driver driver) : m_rate(rate), m_driver(driver) {}

    int Poll(int, short events, short& revents, int timeoutMs) override {
        if (events & POLLIN) { // nothing ever comes in
            m_now += std::chrono::milliseconds(timeoutMs);
            revents = 0;
            return 0;
        }
        revents = events; // the driver always takes more
        return 1;
    }
    ssize_t Read(int, void*, std::size_t) override { return 0; }
    ssize_t Write(int, const void*, std::size_t n) override {
        m_queued += static_cast<int>(n);
        m_sending = m_now;
        return static_cast<ssize_t>(n);
    }
    int OutputQueued(int) override {
        if (m_driver == Driver::NeverSends)
            return m_queued;
        if (m_driver == Driver::CountsNothing)
            return 0;
        const auto sent = (m_now - m_sending) * m_rate / 10 / std::chrono::seconds(1);
        return std::max(0, m_queued - static_cast<int>(sent));
    }
    void Purge(int) override { m_queued = 0; }
    Clock::time_point Now() override { return m_now; }
    void Sleep(Clock::duration duration) override { m_now += duration; }

    Clock::duration Elapsed() const { return m_now - Clock::time_point(); }

private:
    int m_rate;
    Driver m_driver;
    Clock::time_point m_now{};
    Clock::time_point m_sending{};
    int m_queued = 0;
};

class PortDrain : public ::testing::Test {
protected:
    void Open(int rate) {
        ASSERT_TRUE(m_pty.IsOpen());
        ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), rate), 1);
    }
    void TearDown() override {
        SetPortIo(nullptr);
        ClosePort();
    }
    PseudoTerminal m_pty;
};

struct DrainCase {
    const char* name;
    int rate;
    int bytes;
    Driver driver;
    Clock::duration atLeast; // the scripted time the write took, from ...
    Clock::duration atMost;  // ... to
};

class WriteDrains : public PortDrain, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(WriteDrains, ReturnsOnceSentOrAtTheDeadline) {
    const DrainCase& c = GetParam();
    Open(c.rate);
    ScriptedUart uart(c.rate, c.driver);
    SetPortIo(&uart);
    const std::vector<uint8_t> bytes(static_cast<std::size_t>(c.bytes), 0xA5);
    // All bytes were queued, so all count, even those still on the wire at the deadline.
    EXPECT_EQ(WritePort(bytes.data(), c.bytes), c.bytes);
    EXPECT_GE(uart.Elapsed(), c.atLeast);
    EXPECT_LE(uart.Elapsed(), c.atMost);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WriteDrains,
    ::testing::Values(
        // A 26-byte configuration write at 4800 bit/s is 54.2 ms on the wire.
        DrainCase{"ConfigWriteAt4800", 4800, 26, Driver::Sends, 54ms, 57ms},
        DrainCase{"ProbeAt115200", 115200, 5, Driver::Sends, 434us, 600us},
        // A 128-byte play frame at 4800 takes 267 ms, beyond its 228 ms deadline.
        DrainCase{"PlayFrameBeyondTheDeadline", 4800, 128, Driver::Sends, 228ms, 229ms},
        DrainCase{"DriverThatNeverSends", 9600, 5, Driver::NeverSends, 105ms, 106ms},
        // A driver that counts 0 at once (an adapter's own buffer, a pseudo-terminal): the
        // bytes still take their line time, 5.2 ms for 5 bytes at 9600 bit/s.
        DrainCase{"DriverThatCountsNothing", 9600, 5, Driver::CountsNothing, 5ms, 6ms}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
