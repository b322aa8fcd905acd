// Where a request's echo is among the bytes that had arrived by the time it left, and how
// many of them can be its reply's.

#include "link/request_echo.h"
#include "protocol/bytes.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

const Bytes kRequest{0xF0, 0x01, 0x05, 0x09, 0xFF};

struct SplitCase {
    const char* name;
    Bytes early;
    bool partialEcho;
    std::size_t ahead;
    std::size_t echo;
};

void PrintTo(const SplitCase& row, std::ostream* os) {
    *os << row.name;
}

const SplitCase kSplits[] = {
    {"Nothing", {}, true, 0, 0},
    {"StaleOnly", {0xF0, 0x01, 0x06, 0x09, 0x00, 0x00}, true, 6, 0},
    {"WholeEcho", kRequest, false, 0, 5},
    {"StaleThenEchoThenMore", {0x55, 0xF0, 0x01, 0x05, 0x09, 0xFF, 0xF0}, false, 1, 5},
    {"FirstOfTwoEchoes", {0xF0, 0x01, 0x05, 0x09, 0xFF, 0xF0, 0x01, 0x05, 0x09, 0xFF}, false, 0, 5},
    {"EchoStartAtTheEnd", {0x55, 0xF0, 0x01, 0x05}, true, 1, 3},
    {"EchoStartNotLookedFor", {0x55, 0xF0, 0x01, 0x05}, false, 4, 0},
    // A run that only looks like the start in the middle is no echo.
    {"StartInTheMiddleOnly", {0xF0, 0x01, 0x55}, true, 3, 0},
    {"OneByteStart", {0x55, 0xF0}, true, 1, 1},
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, FindsTheEchoAndWhatIsAheadOfIt) {
    const SplitCase& c = GetParam();
    const EarlyInput split = SplitEarlyInput(c.early, kRequest, c.partialEcho);
    EXPECT_EQ(split.ahead, c.ahead);
    EXPECT_EQ(split.echo, c.echo);
}

INSTANTIATE_TEST_SUITE_P(EarlyInput, Split, ::testing::ValuesIn(kSplits),
                         [](const auto& row) { return std::string(row.param.name); });

struct RoomCase {
    const char* name;
    std::chrono::nanoseconds lateBy;
    int baud;
    std::size_t room;
};

void PrintTo(const RoomCase& row, std::ostream* os) {
    *os << row.name;
}

// 9600 bit/s carry a byte in 1.042 ms, 115200 bit/s in 86.8 us.
const RoomCase kRooms[] = {
    {"AtOnce", std::chrono::microseconds(100), 9600, 0},
    {"WithinTheSlack", std::chrono::milliseconds(3), 115200, 0},
    {"JustLate", std::chrono::microseconds(3001), 9600, 3},
    {"LateBy5ms", std::chrono::milliseconds(5), 9600, 5},
    {"LateBy5msFast", std::chrono::milliseconds(5), 115200, 58},
    {"UnknownRate", std::chrono::milliseconds(5), 0, std::numeric_limits<std::size_t>::max()},
};

class Room : public ::testing::TestWithParam<RoomCase> {};

TEST_P(Room, IsWhatTheLineCarriesSinceTheRequestLeft) {
    EXPECT_EQ(ReplyRoom(GetParam().lateBy, GetParam().baud), GetParam().room);
}

INSTANTIATE_TEST_SUITE_P(EarlyInput, Room, ::testing::ValuesIn(kRooms),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
