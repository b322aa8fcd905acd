// Replies judged by what the line can carry, not by when the link looks. A scripted line on a
// clock of its own: the link's bytes leave at line pace, a unit answers T after the
// request's end at line pace, and the link is made to look X late after every write, as a
// busy PC or a USB adapter makes it. A correct unit is never lost, and nothing but its reply
// passes, over every rate, turnaround, lateness and kind of exchange.

#include "link/port_io.h"
#include "link/serial_port.h"
#include "protocol/commands.h"
#include "protocol/command_exchange.h"
#include "protocol/config_block.h"
#include "protocol/config_exchange.h"
#include "protocol/device_commands.h"
#include "protocol/plain_frame.h"
#include "sim/device_answer.h"
#include "sim/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sstream>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = PortIo::Clock;

// What is on the far side of the line besides, or instead of, a unit that answers.
enum class Far {
    Unit,         // a unit, nothing else
    Loopback,     // a plug that gives back what is sent; no unit
    EchoThenUnit, // a line that echoes, and a unit behind it
    JunkThenEcho, // a 00 from the transceiver, then the echo; no unit
    Injected,     // no unit, but the reply it would give arrives all at once ...
    InjectedLate, // ... 0.2 ms after the write, or one byte time after the request's end
};

class TimedLine final : public PortIo {
public:
    TimedLine(int rate, Clock::duration turnaround, Clock::duration lookLate, Far far)
        : m_byteTime(std::chrono::nanoseconds(10'000'000'000LL / rate)), m_turnaround(turnaround),
          m_lookLate(lookLate), m_far(far) {
        m_state.stored = FactoryBlock(rate, 1);
        m_state.activeRate = rate;
    }

    int Poll(int, short events, short& revents, int timeoutMs) override {
        Wake();
        if (events & POLLOUT) {
            revents = POLLOUT;
            return 1;
        }
        const Clock::time_point until = m_now + std::chrono::milliseconds(timeoutMs);
        if (Arrived() == 0) {
            if (m_next >= m_input.size() || m_input[m_next].at > until) {
                m_now = until;
                revents = 0;
                return 0;
            }
            m_now = m_input[m_next].at;
        }
        revents = POLLIN;
        return 1;
    }
    ssize_t Read(int, void* buffer, std::size_t n) override {
        Wake();
        const std::size_t count = std::min(n, Arrived());
        if (count == 0) {
            errno = EAGAIN;
            return -1;
        }
        for (std::size_t i = 0; i < count; ++i)
            static_cast<uint8_t*>(buffer)[i] = m_input[m_next++].byte;
        return static_cast<ssize_t>(count);
    }
    ssize_t Write(int, const void* bytes, std::size_t n) override {
        Wake();
        const auto* frame = static_cast<const uint8_t*>(bytes);
        Send(std::span(frame, n));
        m_stallUntil = m_now + m_lookLate;
        return static_cast<ssize_t>(n);
    }
    int OutputQueued(int) override {
        Wake();
        return static_cast<int>(std::count_if(m_leaving.begin(), m_leaving.end(),
                                              [&](Clock::time_point at) { return at > m_now; }));
    }
    int InputQueued(int) override {
        Wake();
        return static_cast<int>(Arrived());
    }
    void Purge(int) override {
        Wake();
        m_next += Arrived();
    }
    Clock::time_point Now() override {
        Wake();
        return m_now;
    }
    void Sleep(Clock::duration duration) override {
        Wake();
        m_now += duration;
    }

private:
    struct InputByte {
        Clock::time_point at;
        uint8_t byte;
    };

    // The first call after a write comes X late: the process was held up.
    void Wake() {
        if (m_stallUntil) {
            m_now = std::max(m_now, *m_stallUntil);
            m_stallUntil.reset();
        }
    }

    std::size_t Arrived() const {
        std::size_t count = 0;
        while (m_next + count < m_input.size() && m_input[m_next + count].at <= m_now)
            ++count;
        return count;
    }

    void Arrive(Clock::time_point at, uint8_t byte) {
        const auto place = std::upper_bound(
            m_input.begin() + static_cast<std::ptrdiff_t>(m_next), m_input.end(), at,
            [](Clock::time_point t, const InputByte& b) { return t < b.at; });
        m_input.insert(place, {at, byte});
    }

    // Each write is one frame; each byte leaves once the one before has, ten bit times later.
    void Send(std::span<const uint8_t> frame) {
        const Clock::time_point writtenAt = m_now;
        Clock::time_point at = std::max(m_now, m_lineFree);
        const bool echoes =
            m_far == Far::Loopback || m_far == Far::EchoThenUnit || m_far == Far::JunkThenEcho;
        if (m_far == Far::JunkThenEcho)
            Arrive(at + m_byteTime / 2, 0x00);
        for (const uint8_t byte : frame) {
            at += m_byteTime;
            m_leaving.push_back(at);
            if (echoes)
                Arrive(at + (m_far == Far::JunkThenEcho ? m_byteTime : Clock::duration{}), byte);
        }
        m_lineFree = at;
        const bool whole = WholeRequestLength(frame) == frame.size();
        if (!whole)
            return; // a frame that fails its check is answered by no unit
        Bytes reply = AnswerRequest(m_state, frame).reply;
        // A plain play of one segment answered with its segment as the status: the reply is
        // the request's own bytes.
        if (frame.size() == 6 && frame[0] == kStartByte && frame[3] == CMD_PLAY)
            reply.assign(frame.begin(), frame.end());
        if (m_far == Far::Injected || m_far == Far::InjectedLate) {
            const Clock::time_point injectAt =
                m_far == Far::Injected ? writtenAt + 200us : at + m_byteTime;
            for (const uint8_t byte : reply)
                Arrive(injectAt, byte);
            return;
        }
        if (m_far != Far::Unit && m_far != Far::EchoThenUnit)
            return;
        Clock::time_point replyAt = at + m_turnaround;
        for (const uint8_t byte : reply)
            Arrive(replyAt += m_byteTime, byte);
    }

    Clock::duration m_byteTime;
    Clock::duration m_turnaround;
    Clock::duration m_lookLate;
    Far m_far;
    DeviceState m_state;

    Clock::time_point m_now = Clock::time_point{} + 1h;
    std::optional<Clock::time_point> m_stallUntil;
    Clock::time_point m_lineFree{};
    std::vector<Clock::time_point> m_leaving;
    std::vector<InputByte> m_input;
    std::size_t m_next = 0; // bytes before this were read or purged
};

enum class Kind { PlainCommand, PlainPlayOne, Modbus, ConfigRead, ConfigWrite };
constexpr Kind kKinds[] = {Kind::PlainCommand, Kind::PlainPlayOne, Kind::Modbus, Kind::ConfigRead,
                           Kind::ConfigWrite};
const char* Name(Kind kind) {
    constexpr const char* kNames[] = {"plain pause", "plain play 3", "Modbus pause",
                                      "configuration read", "configuration write"};
    return kNames[static_cast<int>(kind)];
}

constexpr int kRates[] = {9600, 57600, 115200};
constexpr Clock::duration kTurnarounds[] = {300us, 1ms, 1750us, 5ms};
constexpr Clock::duration kLookLate[] = {0ms, 1ms, 2ms, 3ms, 5ms, 12ms, 30ms};

struct Outcome {
    bool valid = false; // a reply that belongs to the request came
    std::size_t requestSize = 0;
    std::size_t replySize = 0;
};

// One exchange of `kind` through the link and the protocol, as the window and zarqctl do it.
Outcome Exchange(Kind kind, int rate) {
    Outcome outcome;
    const auto command = [&](CommandProtocol protocol, uint8_t code, std::string_view segments) {
        const CommandExchange ex = ExchangeCommand(protocol, 1, *FindDeviceCommand(code), segments);
        outcome.requestSize = ex.request.size();
        outcome.replySize = protocol == CommandProtocol::ModbusRtu ? 8 : 6;
        outcome.valid = protocol == CommandProtocol::ModbusRtu ? ex.reply == ex.request
                                                               : IsShortReplyTo(ex.request, ex.reply);
    };
    switch (kind) {
    case Kind::PlainCommand:
        command(CommandProtocol::Plain, CMD_PAUSE, "");
        break;
    case Kind::PlainPlayOne:
        command(CommandProtocol::Plain, CMD_PLAY, "3");
        break;
    case Kind::Modbus:
        command(CommandProtocol::ModbusRtu, CMD_PAUSE, "");
        break;
    case Kind::ConfigRead: {
        ConfigBlock block;
        outcome.valid = ReadConfig(block) && block == FactoryBlock(rate, 1);
        outcome.requestSize = 5;
        outcome.replySize = kReadConfigReplySize;
        break;
    }
    case Kind::ConfigWrite:
        outcome.valid = WriteConfig(FactoryBlock(rate, 1));
        outcome.requestSize = 5 + kConfigBlockSize;
        outcome.replySize = kWriteConfigReplySize;
        break;
    }
    return outcome;
}

struct Cell {
    int rate;
    Clock::duration turnaround;
    Clock::duration lookLate;
    Kind kind;
};

std::string Describe(const Cell& cell) {
    std::ostringstream text;
    text << Name(cell.kind) << " at " << cell.rate << ", unit after "
         << std::chrono::duration<double, std::milli>(cell.turnaround).count()
         << " ms, link looking "
         << std::chrono::duration_cast<std::chrono::milliseconds>(cell.lookLate).count()
         << " ms late";
    return text.str();
}

class ReplyTiming : public ::testing::Test {
protected:
    // Runs `check` on every cell of the table, each on a port opened afresh.
    template <class Check> void ForEveryCell(Far far, Check check) {
        ASSERT_TRUE(m_pty.IsOpen());
        for (const int rate : kRates)
            for (const Clock::duration turnaround : kTurnarounds)
                for (const Clock::duration late : kLookLate)
                    for (const Kind kind : kKinds) {
                        const Cell cell{rate, turnaround, late, kind};
                        ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), rate), 1);
                        TimedLine line(rate, turnaround, late, far);
                        SetPortIo(&line);
                        const Outcome outcome = Exchange(kind, rate);
                        const bool echoes = PortLineEchoes();
                        SetPortIo(nullptr);
                        ClosePort();
                        check(cell, outcome, echoes);
                    }
    }

    void TearDown() override {
        SetPortIo(nullptr);
        ClosePort();
    }

    PseudoTerminal m_pty;
};

TEST_F(ReplyTiming, ACorrectUnitAnswersHoweverLateTheLinkLooks) {
    ForEveryCell(Far::Unit, [](const Cell& cell, const Outcome& outcome, bool echoes) {
        EXPECT_TRUE(outcome.valid) << Describe(cell);
        EXPECT_FALSE(echoes) << Describe(cell);
    });
}

TEST_F(ReplyTiming, BehindAnEchoTheUnitsReplyIsTaken) {
    ForEveryCell(Far::EchoThenUnit, [](const Cell& cell, const Outcome& outcome, bool echoes) {
        EXPECT_TRUE(outcome.valid) << Describe(cell);
        EXPECT_TRUE(echoes) << Describe(cell);
    });
}

TEST_F(ReplyTiming, AnEchoWithoutAUnitIsNoReply) {
    for (const Far far : {Far::Loopback, Far::JunkThenEcho})
        ForEveryCell(far, [&](const Cell& cell, const Outcome& outcome, bool echoes) {
            EXPECT_FALSE(outcome.valid) << Describe(cell) << (far == Far::Loopback ? ", loopback"
                                                                                 : ", junk, echo");
            EXPECT_TRUE(echoes) << Describe(cell);
        });
}

// After an exchange without a valid reply the line must have been quiet for the longest reply
// window before the next request, counted from that exchange's end: a request a second
// later waits no more, one at once waits the window out.
TEST_F(ReplyTiming, TheQuietWaitCountsTheQuietThatHasPassed) {
    for (const bool aSecondLater : {false, true}) {
        SCOPED_TRACE(aSecondLater);
        ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
        TimedLine line(9600, 1ms, 0ms, Far::Unit);
        SetPortIo(&line);
        KeepPortQuiet(126ms);
        if (aSecondLater)
            line.Sleep(1300ms);
        const Clock::time_point before = line.Now();
        EXPECT_TRUE(Exchange(Kind::PlainCommand, 9600).valid);
        const Clock::duration took = line.Now() - before;
        SetPortIo(nullptr);
        ClosePort();
        if (aSecondLater)
            EXPECT_LT(took, 30ms);
        else
            EXPECT_GE(took, 126ms);
    }
}

// Bytes that arrive before the request can have left, or faster than the line carries a
// reply after it, are no reply, provided the link looks before the line could have carried
// them as one. When it first looks later than that (held up longer than the request's line
// time and the reply's), they are just what a fast unit's reply would be: the link takes
// them, so that a correct unit is never lost.
TEST_F(ReplyTiming, BytesNoUnitCouldHaveSentPassOnlyWhereNoLookCouldTell) {
    constexpr long long kNsPerSecond = 1'000'000'000;
    for (const Far far : {Far::Injected, Far::InjectedLate})
        ForEveryCell(far, [&](const Cell& cell, const Outcome& outcome, bool) {
            const auto byteTime = std::chrono::nanoseconds(10 * kNsPerSecond / cell.rate);
            const std::chrono::nanoseconds requestTime =
                static_cast<long>(outcome.requestSize) * byteTime;
            const std::chrono::nanoseconds injectedAt =
                far == Far::Injected ? std::chrono::nanoseconds(200us) : requestTime + byteTime;
            // The first look that finds them, from the write: as they come, or after the hold-up.
            const auto look =
                std::max(injectedAt, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         cell.lookLate));
            const auto carried = look - requestTime;
            const bool undecidable =
                carried.count() > 0 &&
                static_cast<std::size_t>(carried / byteTime) >= outcome.replySize;
            EXPECT_EQ(outcome.valid, undecidable)
                << Describe(cell) << (far == Far::Injected ? ", injected before the end"
                                                           : ", injected after the end");
        });
}

} // namespace
