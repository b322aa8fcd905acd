// zarqctl on lines that give back what is sent, and against bytes that arrive before a
// request has even left: neither passes for a reply.

#include "zarqctl_fixture.h"

#include "profile/config_json.h"
#include "protocol/commands.h"
#include "protocol/config_block.h"
#include "protocol/hex_text.h"
#include "protocol/plain_frame.h"

#include <nlohmann/json.hpp>

namespace {

using std::chrono::milliseconds;

constexpr std::string_view kNote = "zarqctl: note: the line echoes what is sent";

struct EchoCase {
    const char* name;
    milliseconds echoAfter; // 10 ms: an adapter that holds received bytes back
    std::vector<std::string> args;
    std::string out; // standard output, exactly
};

void PrintTo(const EchoCase& row, std::ostream* os) {
    *os << row.name;
}

class EchoingLine : public ZarqctlTest, public ::testing::WithParamInterface<EchoCase> {};

// A unit behind an echoing line: the scan's probe, plain and Modbus commands and the
// configuration read each take the echo off and find the reply after it.
TEST_P(EchoingLine, EachRequestsEchoIsTakenOff) {
    const EchoCase& c = GetParam();
    ZarqOptions options;
    options.faults.echoAfter = c.echoAfter;
    m_ports.Add(1, options);
    std::vector<std::string> args{"--port", "COM1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult result = Zarqctl(args);
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err.rfind(kNote, 0), 0u) << result.err;
}

const EchoCase kEchoCases[] = {
    {"ScanAtOnce", milliseconds(0), {"scan"}, "COM1 9600\n"},
    {"ScanLate", milliseconds(10), {"scan"}, "COM1 9600\n"},
    {"PlainAfterTheScan", milliseconds(10), {"pause"}, "TX F0 01 05 09 FF\nRX F0 01 06 09 00 00\n"},
    {"PlainAtAGivenRate",
     milliseconds(10),
     {"--rate", "9600", "prev"},
     "TX F0 01 05 08 FE\nRX F0 01 06 08 00 FF\n"},
    {"ModbusAfterTheScan",
     milliseconds(10),
     {"--modbus", "pause"},
     "TX 01 06 00 09 00 00 59 C8\nRX 01 06 00 09 00 00 59 C8\n"},
    {"ModbusAtOnce",
     milliseconds(0),
     {"--rate", "9600", "--modbus", "pause"},
     "TX 01 06 00 09 00 00 59 C8\nRX 01 06 00 09 00 00 59 C8\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, EchoingLine, ::testing::ValuesIn(kEchoCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The configuration read on an echoing line gets the device's block, not its own request.
TEST_F(ZarqctlTest, ConfigurationReadOnAnEchoingLine) {
    ZarqOptions options;
    options.faults.echoAfter = milliseconds(10);
    options.deviceId = 7;
    m_ports.Add(1, options);
    const ChildResult result = Zarqctl({"--port", "COM1", "--json", "config", "read"});
    ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json.at("line_echoes"), true);
    EXPECT_EQ(json.at("baud"), 9600);
    EXPECT_EQ(json.at("device_id"), 7) << result.out;
}

struct LoopbackCase {
    const char* name;
    std::vector<std::string> args;
    std::string tx;
};

void PrintTo(const LoopbackCase& row, std::ostream* os) {
    *os << row.name;
}

class Loopback : public ZarqctlTest, public ::testing::WithParamInterface<LoopbackCase> {};

// A loopback plug, no unit at all: the echo of a Modbus write is byte for byte its reply,
// yet no command succeeds; the JSON says why.
TEST_P(Loopback, NoCommandSucceeds) {
    const LoopbackCase& c = GetParam();
    ZarqOptions options;
    options.faults.silent = true;
    options.faults.echoAfter = milliseconds(0);
    m_ports.Add(1, options);
    std::vector<std::string> args{"--port", "COM1", "--rate", "9600", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult result = Zarqctl(args);
    EXPECT_EQ(result.exitStatus, 4) << ::testing::PrintToString(result);
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json.at("request"), c.tx);
    EXPECT_TRUE(json.at("reply").is_null()) << result.out;
    EXPECT_EQ(json.at("line_echoes"), true);
}

// A unit that answers nothing but zeros, behind an adapter that gives the request back 30 ms
// late: a plain play of one segment, whose reply may be its own bytes, finds the echo behind
// the zeros, and nothing passes for the reply.
TEST_F(ZarqctlTest, AnEchoBehindZerosIsNoReply) {
    ZarqOptions options;
    options.faults.zeroReply = true;
    options.faults.echoAfter = milliseconds(30);
    m_ports.Add(1, options);
    const ChildResult result =
        Zarqctl({"--port", "COM1", "--rate", "9600", "--json", "play", "3"});
    EXPECT_EQ(result.exitStatus, 4) << ::testing::PrintToString(result);
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json.at("request"), "F0 01 06 04 03 FE");
    EXPECT_NE(json.at("reply"), "F0 01 06 04 03 FE") << result.out;
    EXPECT_EQ(json.at("line_echoes"), true);
}

INSTANTIATE_TEST_SUITE_P(
    Plugs, Loopback,
    ::testing::Values(LoopbackCase{"Modbus", {"--modbus", "pause"}, "01 06 00 09 00 00 59 C8"},
                      LoopbackCase{"Plain", {"pause"}, "F0 01 05 09 FF"}),
    [](const auto& row) { return std::string(row.param.name); });

struct InjectionCase {
    const char* name;
    int rate;
    Bytes injected; // what the request would be answered with
    std::vector<std::string> args;
};

void PrintTo(const InjectionCase& row, std::ostream* os) {
    *os << row.name;
}

class InjectedAfterPurge : public ZarqctlTest,
                           public ::testing::WithParamInterface<InjectionCase> {};

Bytes ReadReplyOfTheSimulator() {
    const ConfigBlock block = ZarqDevice().StoredConfig();
    return BuildPlainFrame(0, CMD_READ_CONFIG, block.bytes);
}

// A device that answers nothing, but whose line brings the very reply a request wants right
// after the tool's purge (the open's or the exchange's), before that request has left: it
// is stale, and every command ends without a reply. At 4800 bit/s the request is on the
// line for over 10 ms, well after the injection. (At the fast rates, where a look held up
// for a few milliseconds can no longer tell such bytes from a reply, the scripted line of
// tests/link/reply_timing_test.cpp shows the rule on a clock of its own.)
TEST_P(InjectedAfterPurge, IsNoReply) {
    const InjectionCase& c = GetParam();
    ZarqOptions options;
    options.rate = c.rate;
    options.faults.silent = true;
    options.faults.injectAfterPurge = c.injected;
    ZarqDevice& device = m_ports.Add(1, options);
    std::vector<std::string> args{"--port", "COM1", "--rate", std::to_string(c.rate)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult result = Zarqctl(args, ConfigToJson(device.StoredConfig()).dump());
    EXPECT_EQ(result.exitStatus, 4) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out.find("RX"), std::string::npos) << result.out;
    EXPECT_GE(device.PurgeCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, InjectedAfterPurge,
    ::testing::Values(
        InjectionCase{"Pause", 4800, {0xF0, 0x01, 0x06, 0x09, 0x00, 0x00}, {"pause"}},
        InjectionCase{"PrevWithoutAPurge", 4800, {0xF0, 0x01, 0x06, 0x08, 0x00, 0xFF}, {"prev"}},
        InjectionCase{"ModbusPause",
                      4800,
                      {0x01, 0x06, 0x00, 0x09, 0x00, 0x00, 0x59, 0xC8},
                      {"--modbus", "pause"}},
        InjectionCase{"ConfigRead", 4800, ReadReplyOfTheSimulator(), {"config", "read"}},
        InjectionCase{"ConfigWrite",
                      4800,
                      {0xF0, 0x00, 0x06, 0x01, 0x00, 0xF7},
                      {"config", "write", "--no-verify", "-"}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
