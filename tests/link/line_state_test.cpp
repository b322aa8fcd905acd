// The link's rule for the input around a request, driven directly: bytes and the times they
// were seen in, what is stale, echo or maybe reply out, and what the line is learned to do.

#include "link/line_state.h"
#include "protocol/bytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = LineState::Clock;

struct RoomCase {
    const char* name;
    std::chrono::nanoseconds since;
    int baud;
    std::size_t room;
};

void PrintTo(const RoomCase& row, std::ostream* os) {
    *os << row.name;
}

// 9600 bit/s carry a byte in 1.042 ms, 115200 bit/s in 86.8 us; a byte has come only once
// its stop bit has.
const RoomCase kRooms[] = {
    {"AtTheEnd", 0ns, 9600, 0},
    {"BeforeTheFirstStopBit", 1ms, 9600, 0},
    {"OneByte", 1100us, 9600, 1},
    {"LateBy5ms", 5ms, 9600, 4},
    {"LateBy5msFast", 5ms, 115200, 57},
    {"UnknownRate", 0ns, 0, std::numeric_limits<std::size_t>::max()},
};

class Room : public ::testing::TestWithParam<RoomCase> {};

TEST_P(Room, IsWhatTheLineCarriesSinceTheRequestsEnd) {
    EXPECT_EQ(ReplyRoom(GetParam().since, GetParam().baud), GetParam().room);
}

INSTANTIATE_TEST_SUITE_P(LineState, Room, ::testing::ValuesIn(kRooms),
                         [](const auto& row) { return std::string(row.param.name); });

// A Modbus write at 9600 bit/s: 8 bytes, 8.33 ms on the line.
const Bytes kModbus{0x01, 0x06, 0x00, 0x04, 0x00, 0x03, 0x88, 0x0A};
// A plain probe: 5 bytes, 5.2 ms.
const Bytes kProbe{0xF0, 0x00, 0x05, 0x00, 0xF5};

struct Look {
    std::chrono::microseconds after; // from the request's start
    Bytes bytes;
};

struct SettleCase {
    const char* name;
    Bytes request;
    ReplyShape shape;
    LineEcho before;
    std::vector<Look> looks;
    Bytes stale, echo, reply;
    LineEcho after;
};

void PrintTo(const SettleCase& row, std::ostream* os) {
    *os << row.name;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes kJunk{0x00};
const Bytes kProbeReply{0xF0, 0x00, 0x06, 0x00, 0x10, 0x06};
const auto Modbus = ReplyShape::MayRepeatRequest;
const auto Plain = ReplyShape::UnlikeRequest;
const auto Unknown = LineEcho::Unknown;
const auto Echoes = LineEcho::Echoes;
const auto Silent = LineEcho::Silent;

const SettleCase kSettles[] = {
    // Bytes seen before the request could be out: no answer, whenever the link looks next.
    {"SeenBeforeTheEndIsStale", kModbus, Modbus, Silent, {{1ms, {0x55, 0x55}}, {9ms, {}}},
     {0x55, 0x55}, {}, {}, Silent},
    // Seen once, 30 ms late: all could be the reply's (the band no look can decide).
    {"SeenLateMayAllBeReply", kModbus, Modbus, Silent, {{38ms, kModbus}}, {}, {}, kModbus, Silent},
    // 3 ms after the end the line can have carried 2 bytes of a reply, no more.
    {"OnlyTheNewestTheLineCarried", kModbus, Modbus, Silent, {{11400us, {1, 2, 3, 4, 5}}},
     {1, 2, 3}, {}, {4, 5}, Silent},
    // A whole copy before the end is the echo, whatever the reply looks like; the line echoes.
    {"CopyBeforeTheEndIsTheEcho", kModbus, Modbus, Unknown,
     {{8ms, kModbus}, {20ms, kModbus}}, {}, kModbus, kModbus, Echoes},
    // A copy seen only after the end may be a Modbus reply: it is one.
    {"LateCopyOfAModbusWriteMayBeItsReply", kModbus, Modbus, Silent, {{20ms, kModbus}}, {}, {},
     kModbus, Silent},
    // No plain reply equals its request: a copy is an echo however late.
    {"LateCopyOfAPlainRequestIsItsEcho", kProbe, Plain, Unknown, {{20ms, Cat({kProbe, kProbeReply})}},
     {}, kProbe, kProbeReply, Echoes},
    // On a line that echoes, junk ahead of the echo is stale and the reply behind it is kept.
    {"JunkThenEchoThenReply", kModbus, Modbus, Echoes,
     {{3ms, kJunk}, {40ms, Cat({kModbus, kModbus})}}, kJunk, kModbus, kModbus, Echoes},
    // Junk that begins like the request does not hide the echo behind it.
    {"JunkLikeTheStart", kModbus, Modbus, Echoes, {{40ms, Cat({{0x01, 0x06}, kModbus})}},
     {0x01, 0x06}, kModbus, {}, Echoes},
    // A line believed to echo that gives a request back no longer is: the next exchange finds
    // out anew.
    {"NoEchoWhereOneWasExpected", kModbus, Modbus, Echoes, {{108ms, {}}}, {}, {}, {}, Unknown},
    // A copy inside a plain reply is no echo: only the first start byte may begin one.
    {"CopyInsideAReplyIsNoEcho", kProbe, Plain, Unknown,
     {{30ms, Cat({{0xF0, 0x00, 0x1A, 0x02}, kProbe})}}, {}, {},
     Cat({{0xF0, 0x00, 0x1A, 0x02}, kProbe}), Unknown},
    // At an unknown rate (raw TCP) every byte may be the reply.
    {"UnknownRateKeepsAll", kModbus, Modbus, Silent, {{0us, {}}, {1us, {7, 7}}}, {}, {}, {7, 7},
     Silent},
};

class Settle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(Settle, SortsTheInputByWhenItWasSeen) {
    const SettleCase& c = GetParam();
    const bool unknownRate = std::string(c.name) == "UnknownRateKeepsAll";
    LineState line(unknownRate ? 0 : 9600);
    if (c.before != Unknown)
        line.LearnEcho(c.before == Echoes);
    const Clock::time_point start{};
    line.BeginRequest(c.request, c.shape, start);
    for (const Look& look : c.looks)
        line.Seen(look.bytes, start + look.after);
    const SettledInput settled = line.Settle();
    EXPECT_EQ(settled.stale, c.stale);
    EXPECT_EQ(settled.echo, c.echo);
    EXPECT_EQ(settled.reply, c.reply);
    EXPECT_EQ(line.Echo(), c.after);
    EXPECT_EQ(settled.firstEcho, !c.echo.empty() && c.before != Echoes);
}

INSTANTIATE_TEST_SUITE_P(LineState, Settle, ::testing::ValuesIn(kSettles),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LineState, AwaitsTheEchoOnlyOnALineThatEchoes) {
    LineState line(9600);
    line.BeginRequest(kModbus, Modbus, Clock::time_point{});
    EXPECT_FALSE(line.AwaitsEcho());
    line.LearnEcho(true);
    EXPECT_TRUE(line.AwaitsEcho());
    line.Seen(Cat({kJunk, kModbus}), Clock::time_point{} + 30ms);
    EXPECT_FALSE(line.AwaitsEcho());
    EXPECT_TRUE(line.EchoCame());
}

// A plain request's echo that comes after the request left (an adapter holding received
// bytes back) is looked for in the first bytes read, behind any junk.
TEST(LineState, LateWatchFindsTheEchoBehindJunkAndLearnsFromWhatComes) {
    struct Case {
        Bytes read;
        LineState::LateEcho found;
        LineEcho after;
    };
    const Case cases[] = {
        {kJunk, LineState::LateEcho::Junk, Unknown},
        {Cat({kJunk, {0xF0, 0x00}}), LineState::LateEcho::Partial, Unknown},
        {Cat({kJunk, kProbe, kProbeReply}), LineState::LateEcho::Whole, Echoes},
        // A reply where the echo would have been: the line does not echo.
        {kProbeReply, LineState::LateEcho::NotEcho, Silent},
    };
    for (const Case& c : cases) {
        LineState line(9600);
        line.BeginRequest(kProbe, Plain, Clock::time_point{});
        line.Settle();
        ASSERT_TRUE(line.WatchesLateEcho());
        EchoMatch match;
        EXPECT_EQ(line.LookForLateEcho(c.read, match), c.found) << testing::PrintToString(c.read);
        EXPECT_EQ(line.Echo(), c.after);
        if (c.found == LineState::LateEcho::Whole) {
            EXPECT_EQ(match.at, kJunk.size());
        }
    }
}

// After an exchange without a valid reply the quiet counts from its end, and begins again
// with each byte seen.
TEST(LineState, QuietCountsFromTheEndAndFromEachByte) {
    LineState line(9600);
    const Clock::time_point end{};
    line.KeepQuiet(126ms, end);
    EXPECT_EQ(line.QuietUntil(), end + 126ms);
    line.HeardWhileQuiet(end + 50ms);
    EXPECT_EQ(line.QuietUntil(), end + 176ms);
    line.QuietDone();
    EXPECT_FALSE(line.QuietUntil());
}

} // namespace
