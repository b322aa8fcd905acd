/*
 * Pins down the bytes the telnet codec sends and takes, with expected values written out by hand.
 * The sending side is checked by comparing encoder output with whole byte rows. The receiving side
 * feeds server streams to a TelnetReceiver, which keeps its parse state and negotiated options
 * between reads, appends line data to the caller's list, and holds answers and COM-port replies
 * until they are taken. Each stream in the table is replayed under many splits, because a TCP read
 * may end inside a command.
 */
#include "link/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ByteList = std::vector<uint8_t>;
using namespace telnet;

// 0xFF is telnet's command byte, so a data byte of that value travels as two. In the last row
// three of the four bytes are 0xFF, which makes seven on the wire.
TEST(TelnetData, EveryFfIsDoubledOnSend) {
    const struct {
        ByteList data;
        ByteList sent;
    } rows[] = {
        {{}, {}},
        {{0xF0, 0x00, 0x05}, {0xF0, 0x00, 0x05}},
        {{0xFF}, {0xFF, 0xFF}},
        {{0xFF, 0xFF, 0x01, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF}},
    };
    for (const auto& row : rows) {
        // A byte already in the output shows that encoding appends and leaves what was there.
        ByteList out{0x42};
        AppendTelnetData(row.data, out);
        ByteList expected{0x42};
        expected.insert(expected.end(), row.sent.begin(), row.sent.end());
        EXPECT_EQ(out, expected);
    }
}

// The value goes high byte first between 255 250 44 and 255 240: 9600 is 0x2580, hence 00 00 25
// 80. Doubling applies to the value alone, not to the framing's own 255s, so 0x0000FF00 takes five
// value bytes.
TEST(ComPortCommands, EncodeAsSubnegotiations) {
    const struct {
        const char* name;
        ByteList encoded;
        ByteList expected;
    } rows[] = {
        {"9600", EncodeSetBaudRate(9600), {255, 250, 44, 1, 0x00, 0x00, 0x25, 0x80, 255, 240}},
        {"115200", EncodeSetBaudRate(115200), {255, 250, 44, 1, 0x00, 0x01, 0xC2, 0x00, 255, 240}},
        {"FF in the value is doubled",
         EncodeSetBaudRate(0x0000FF00),
         {255, 250, 44, 1, 0x00, 0x00, 0xFF, 0xFF, 0x00, 255, 240}},
        {"8-N-1", EncodeLineSettings(), {255, 250, 44,  2,   8,   255, 240, 255, 250, 44, 3,
                                         1,   255, 240, 255, 250, 44,  4,   1,   255, 240}},
        {"purge both",
         EncodeComPortCommand(ComPortCommand::PurgeData, ByteList{kPurgeBoth}),
         {255, 250, 44, 12, 3, 255, 240}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.encoded, row.expected) << row.name;
}

// The four bytes are read high byte first: 0x4B00 is 19200. A shorter, empty or longer value gives
// no rate at all, even where two bytes alone would read as a plausible 19200.
TEST(ComPortCommands, BaudRateReplyDecodesOnlyFromFourBytes) {
    EXPECT_EQ(DecodeBaudRate(ByteList{0x00, 0x00, 0x4B, 0x00}), 19200u);
    EXPECT_EQ(DecodeBaudRate(ByteList{0x00, 0x01, 0xC2, 0x00}), 115200u);
    EXPECT_FALSE(DecodeBaudRate(ByteList{0x4B, 0x00}));
    EXPECT_FALSE(DecodeBaudRate(ByteList{}));
    EXPECT_FALSE(DecodeBaudRate(ByteList{0, 0, 0, 1, 0}));
}

// Binary and go-ahead are negotiated for both directions. COM-port control is only offered with
// WILL, never asked for with DO, which is why a server's WILL 44 is refused in the streams below.
TEST(TelnetGreeting, OffersBinaryGoAheadAndComPort) {
    TelnetReceiver receiver;
    EXPECT_EQ(receiver.Greeting(),
              (ByteList{255, kWill, kBinary, 255, kDo, kBinary, 255, kWill, kSuppressGoAhead, 255,
                        kDo, kSuppressGoAhead, 255, kWill, kComPortOption}));
}

// What a stream from the server gives, whole and cut at every position into two reads.
struct ReceiveRow {
    const char* name;
    ByteList stream;
    ByteList data;
    // Negotiation bytes the receiver wants sent back to the server.
    ByteList answers;
    // Replies in order of arrival, their values with doubled FFs already undone.
    std::vector<ComPortReply> replies;
};

// Cuts must ascend and stay within the stream, since the unsigned difference of two positions is a
// read's length. Greeting() is not called here, yet agreement to its options must draw no answer:
// the receiver counts them as offered from the start.
void ExpectReceived(const ReceiveRow& row, const std::vector<std::size_t>& cuts) {
    TelnetReceiver receiver;
    ByteList data;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        receiver.Receive(std::span(row.stream).subspan(from, cut - from), data);
        from = cut;
    }
    // The remainder, or the whole stream when there are no cuts; empty when the last cut is at the
    // end.
    receiver.Receive(std::span(row.stream).subspan(from), data);
    EXPECT_EQ(data, row.data);
    EXPECT_EQ(receiver.TakeAnswers(), row.answers);
    const std::vector<ComPortReply> replies = receiver.TakeComPortReplies();
    // Stops here on a mismatch, as the loop indexes both lists by the same position.
    ASSERT_EQ(replies.size(), row.replies.size());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].command, row.replies[i].command);
        EXPECT_EQ(replies[i].value, row.replies[i].value);
    }
    EXPECT_TRUE(receiver.TakeAnswers().empty()) << "answers are taken once";
}

class TelnetReceive : public ::testing::TestWithParam<ReceiveRow> {};

TEST_P(TelnetReceive, GivesTheSameWhereverTheReadsAreCut) {
    const ReceiveRow& row = GetParam();
    ExpectReceived(row, {});
    // Both ends are included, so an empty first read and an empty last one are covered too.
    for (std::size_t cut = 0; cut <= row.stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ExpectReceived(row, {cut});
    }
    // A single cut resumes the parser once; this makes it resume after each byte. A stream of 7
    // bytes gets cuts 1 to 6, and the final read takes the seventh.
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < row.stream.size(); ++cut)
        everyByte.push_back(cut);
    SCOPED_TRACE("byte by byte");
    ExpectReceived(row, everyByte);
}

// Each direction of an option is tracked separately. In the row that turns option 0 off, the first
// DONT draws WONT and its repeat nothing, while the later WONT draws its own DONT. Inside an open
// subnegotiation, a new SB starts afresh and a DO abandons it, so the 0x09 that follows is data
// again.
INSTANTIATE_TEST_SUITE_P(
    Streams, TelnetReceive,
    ::testing::Values(
        ReceiveRow{"plain data",
                   {0xF0, 0x00, 0x06, 0x00, 0x10, 0x06},
                   {0xF0, 0x00, 0x06, 0x00, 0x10, 0x06},
                   {},
                   {}},
        ReceiveRow{"doubled FF is one data byte",
                   {0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF},
                   {0xFF, 0x01, 0xFF, 0xFF},
                   {},
                   {}},
        ReceiveRow{"NOP and GA carry nothing",
                   {0x01, 255, 241, 0x02, 255, 249, 0x03},
                   {0x01, 0x02, 0x03},
                   {},
                   {}},
        // What ser2net 4.3 answers to the greeting: agreements, DONT ECHO, DO COM-PORT,
        // its modem state and WONT COM-PORT (it is the server).
        ReceiveRow{"ser2net's answer to the greeting",
                   {255, kWill, 3,  255, kDo,   3,   255, kWill, 0,     255, kDont, 1,
                    255, kDo,   0,  255, kWill, 0,   255, kDo,   44,    255, kDo,   3,
                    255, kSb,   44, 107, 0,     255, kSe, 255,   kWont, 44},
                   {},
                   {},
                   {ComPortReply{107, {0}}}},
        ReceiveRow{"options not offered are refused",
                   {255, kDo, 24, 255, kWill, 1, 255, kWill, 44, 255, kDont, 31},
                   {},
                   {255, kWont, 24, 255, kDont, 1, 255, kDont, 44},
                   {}},
        ReceiveRow{"an option the server turns off is answered once",
                   {255, kDo, 0, 255, kDont, 0, 255, kDont, 0, 255, kWill, 0, 255, kWont, 0},
                   {},
                   {255, kWont, 0, 255, kDont, 0},
                   {}},
        ReceiveRow{"replies among data, FF doubled inside",
                   {0x11, 255, kSb, 44, 101, 0x00, 0x00, 0x4B, 0x00, 255,  kSe,
                    0x22, 255, kSb, 44, 101, 0x00, 0x00, 0xFF, 0xFF, 0x00, 255,
                    kSe,  255, kSb, 44, 112, 3,    255,  kSe,  0x33},
                   {0x11, 0x22, 0x33},
                   {},
                   {ComPortReply{101, {0x00, 0x00, 0x4B, 0x00}},
                    ComPortReply{101, {0x00, 0x00, 0xFF, 0x00}}, ComPortReply{112, {3}}}},
        ReceiveRow{"an unterminated subnegotiation gives way to the next, whole",
                   {0x01, 255, kSb, 44, 101, 0x00, 255, kSb, 44, 101, 0x00, 0x00, 0x4B, 0x00,
                    255, kSe, 0x02},
                   {0x01, 0x02},
                   {},
                   {ComPortReply{101, {0x00, 0x00, 0x4B, 0x00}}}},
        ReceiveRow{"a negotiation inside an unterminated subnegotiation is no data",
                   {255, kSb, 44, 101, 0x00, 255, kDo, 3, 0x09, 255, kSb, 44, 101, 255, 241 /* NOP */,
                    0x0A},
                   {0x09, 0x0A},
                   {},
                   {}},
        ReceiveRow{"other subnegotiations are dropped",
                   {255, kSb, 24, 1, 255, kSe, 0x05, 255, kSb, 255, kSe, 0x06},
                   {0x05, 0x06},
                   {},
                   {}}),
    [](const ::testing::TestParamInfo<ReceiveRow>& row) {
        // GoogleTest takes only letters, digits and underscores here, and names must be unique:
        // two rows differing only in punctuation would clash.
        std::string name = row.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Before the server speaks, the option is neither agreed nor refused, so a caller can tell silence
// from a refusal.
TEST(TelnetReceive, ComPortAgreementFollowsTheServer) {
    TelnetReceiver agreed;
    ByteList data;
    EXPECT_FALSE(agreed.ComPortAgreed());
    EXPECT_FALSE(agreed.ComPortRefused());
    agreed.Receive(ByteList{255, kDo, 44}, data);
    EXPECT_TRUE(agreed.ComPortAgreed());
    EXPECT_TRUE(agreed.TakeAnswers().empty()) << "DO answers our WILL: no reply";

    // A second receiver, because the first keeps its agreement. Both append to the same list, so
    // the last check covers the two.
    TelnetReceiver refused;
    refused.Receive(ByteList{255, kDont, 44}, data);
    EXPECT_TRUE(refused.ComPortRefused());
    EXPECT_TRUE(data.empty());
}

// A server that delays the closing SE must not make the receiver's memory grow. The excess is
// dropped rather than passed on as data, the shortened reply is still delivered, and 0x7E after
// the SE is read normally.
TEST(TelnetReceive, AnOverlongSubnegotiationIsCutNotHeld) {
    TelnetReceiver receiver;
    ByteList stream{255, kSb, 44, 101};
    // The filler holds no 255, so nothing in it can end the subnegotiation early.
    stream.resize(stream.size() + 10000, 0x01);
    stream.insert(stream.end(), {255, kSe, 0x7E});
    ByteList data;
    receiver.Receive(stream, data);
    EXPECT_EQ(data, ByteList{0x7E});
    const auto replies = receiver.TakeComPortReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_LT(replies[0].value.size(), 100u);
}

} // namespace
