/*
 * Puts chosen bytes on a pseudo-terminal line and compares what the two plain-frame readers make
 * of them. ReadPlainReply hunts for the start byte within a given number of tries, while
 * ReceiveProbeReply sorts its input into identified, other or none. The table cases send their
 * bytes before the reader is called; one test sends them from a second thread during the read.
 */
#include "protocol/plain_frame.h"

#include "case_name.h"
#include "link/serial_port.h"
#include "pty_port.h"

#include <thread>

namespace {

// The last byte is the sum of the five before it: F0 + 01 + 06 + 04 + 00 = FB.
const Bytes kShortReply{0xF0, 0x01, 0x06, 0x04, 0x00, 0xFB};

Bytes StrayThenReply(std::size_t strays) {
    Bytes line(strays, 0x55);
    line.insert(line.end(), kShortReply.begin(), kShortReply.end());
    return line;
}

struct HuntCase {
    const char* name;
    Bytes line;
    int tries;
    Bytes reply;
};

class HuntTest : public PtyPort, public ::testing::WithParamInterface<HuntCase> {};

TEST_P(HuntTest, FindsTheReplyWithinItsTries) {
    const HuntCase& c = GetParam();
    Answer(c.line);
    EXPECT_EQ(ReadPlainReply(c.tries), c.reply);
}

// A stray byte costs one try: after nine strays the tenth try meets F0, after ten none is left. A
// reply cut short after its start byte is returned as far as it came.
INSTANTIATE_TEST_SUITE_P(
    Lines, HuntTest,
    ::testing::Values(HuntCase{"ReplyAtOnce", StrayThenReply(0), 1, kShortReply},
                      HuntCase{"OneStrayOneTry", StrayThenReply(1), 1, {}},
                      HuntCase{"OneStrayTenTries", StrayThenReply(1), 10, kShortReply},
                      HuntCase{"NineStraysTenTries", StrayThenReply(9), 10, kShortReply},
                      HuntCase{"TenStraysTenTries", StrayThenReply(10), 10, {}},
                      HuntCase{"StartByteAlone", {0xF0}, 1, {0xF0}},
                      HuntCase{"StartByteAndTwo", {0xF0, 0x01, 0x06}, 1, {0xF0, 0x01, 0x06}},
                      HuntCase{"SilentLine", {}, 1, {}},
                      HuntCase{"SilentLineTenTries", {}, 10, {}}),
    CaseName());

TEST_F(PtyPort, HuntLeavesBytesBeyondTheSixthQueued) {
    Answer({0xF0, 0x01, 0x06, 0x04, 0x00, 0xFB, 0xAA, 0xBB, 0xCC});
    EXPECT_EQ(ReadPlainReply(1), kShortReply);
    uint8_t rest[4]{};
    // Asks for one byte more than should be left, so that a count of 3 also rules out a fourth.
    ASSERT_EQ(ReadPort(rest, 4), 3);
    EXPECT_EQ(Bytes(rest, rest + 3), (Bytes{0xAA, 0xBB, 0xCC}));
}

TEST_F(PtyPort, HuntWaitsForAReplyArrivingInPieces) {
    std::thread device([this] {
        WriteAll(m_pty.MasterFd(), {0x55, 0xF0, 0x01});
        // The pause splits the reply after its second byte, so the reader has to wait for the
        // other four.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        WriteAll(m_pty.MasterFd(), {0x06, 0x04, 0x00, 0xFB});
    });
    const Bytes reply = ReadPlainReply(10);
    device.join();
    EXPECT_EQ(reply, kShortReply);
}

TEST_F(PtyPort, HuntOnClosedPortIsEmpty) {
    ClosePort();
    EXPECT_TRUE(ReadPlainReply(3).empty());
}

struct ProbeCase {
    const char* name;
    Bytes reply;
    ProbeReply result;
};

class ProbeTest : public PtyPort, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, AcceptsOnlyTheExactReply) {
    const ProbeCase& c = GetParam();
    Answer(c.reply);
    EXPECT_EQ(ReceiveProbeReply(), c.result);
}

// A right sum is not enough: F0 + 06 + 11 gives 107, low byte 07, yet OtherDataAndSum is Other.
INSTANTIATE_TEST_SUITE_P(
    Replies, ProbeTest,
    ::testing::Values(
        ProbeCase{"Exact", {kProbeReply.begin(), kProbeReply.end()}, ProbeReply::Identified},
        ProbeCase{"OtherDataAndSum", {0xF0, 0x00, 0x06, 0x00, 0x11, 0x07}, ProbeReply::Other},
        ProbeCase{"WrongSum", {0xF0, 0x00, 0x06, 0x00, 0x10, 0x07}, ProbeReply::Other},
        ProbeCase{"OtherAddress", {0xF0, 0x01, 0x06, 0x00, 0x10, 0x07}, ProbeReply::Other},
        ProbeCase{"Short", {0xF0, 0x00, 0x06, 0x00, 0x10}, ProbeReply::Other},
        ProbeCase{"Silent", {}, ProbeReply::None}),
    CaseName());

} // namespace
