// The scan and the fifteen commands as zarqctl sends them: the simulator records the main
// window's frames, in the plain protocol and in Modbus RTU.

#include "zarqctl_fixture.h"

#include "protocol/device_commands.h"
#include "protocol/hex_text.h"
#include "protocol/plain_frame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <nlohmann/json.hpp>
#include <tuple>

namespace {

// The device's acknowledgement carries one data byte, 00. For address 1 and command 09 that is F0
// 01 06 09 00 00, where the last byte is the low byte of the sum 0x100.
Bytes ShortReply(uint8_t address, uint8_t command) {
    return BuildPlainFrame(address, command, std::array<uint8_t, 1>{0x00});
}

// The same probe once for each rate, in the order given. Tests compare whole vectors, so the order
// in which the scan tries the rates is checked too.
std::vector<ReceivedFrame> ProbesAt(std::initializer_list<int> rates) {
    std::vector<ReceivedFrame> frames;
    for (const int rate : rates)
        frames.push_back({Bytes(kProbeRequest.begin(), kProbeRequest.end()), rate});
    return frames;
}

// The parameter is a row index into kDeviceCommands and whether Modbus is used.
class EveryCommand : public ZarqctlTest,
                     public ::testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

// The same row of the command table, the same frame: the device's record and the trace lines
// hold the request that the main window builds, and the reply that belongs to it.
TEST_P(EveryCommand, SendsTheMainWindowsFrame) {
    const auto [index, modbus] = GetParam();
    const DeviceCommand& row = kDeviceCommands[index];
    ZarqDevice& device = m_ports.Add(1);
    std::vector<std::string> args{"--port", "COM1", "--rate", "9600"};
    if (modbus)
        args.push_back("--modbus");
    args.push_back(row.name);
    const std::string segment = row.payload == CommandPayload::NoPayload ? "" : "7";
    if (!segment.empty())
        args.push_back(segment);

    const ChildResult result = Zarqctl(args);
    const CommandProtocol protocol = modbus ? CommandProtocol::ModbusRtu : CommandProtocol::Plain;
    const Bytes request = BuildCommandRequest(protocol, 1, row.code, row.payload, segment);
    const Bytes reply = modbus ? request : ShortReply(1, row.code);
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, "TX " + HexLine(request) + "\nRX " + HexLine(reply) + "\n");
    EXPECT_EQ(result.err, "");
    // Where the reply may equal the request (every Modbus write, a plain command of one
    // segment), the line's echo is found out first, by a frame no unit answers.
    std::vector<ReceivedFrame> frames;
    if (modbus || IsShortReplyTo(request, request))
        frames.push_back({EchoTestFrame(request), 9600});
    frames.push_back({request, 9600});
    EXPECT_EQ(FramesOf(device, 1), frames);
}

// Combines each row of the table with both protocols. The range takes its end from the table's
// size, so a command added there is tested without a change here.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryCommand,
    ::testing::Combine(::testing::Range<std::size_t>(0, kDeviceCommands.size()), ::testing::Bool()),
    [](const auto& row) {
        std::string name = kDeviceCommands[std::get<0>(row.param)].name;
        // Test names may hold letters, digits and underscores, so the hyphens in command names
        // have to be replaced.
        std::ranges::replace(name, '-', '_');
        return name + (std::get<1>(row.param) ? "_Modbus" : "_Plain");
    });

// One command line with its exact output. `deviceId` is the address the simulator answers to and
// has to agree with an --address in `args`, except for a broadcast.
struct TraceCase {
    const char* name;
    std::vector<std::string> args;
    uint8_t deviceId;
    std::string out;
};

// GoogleTest finds this overload by argument lookup and prints the case's name with it, instead of
// a dump of the structure's bytes.
void PrintTo(const TraceCase& row, std::ostream* os) {
    *os << row.name;
}

class Trace : public ZarqctlTest, public ::testing::WithParamInterface<TraceCase> {};

// The bytes written out, as an installer would check them by hand.
TEST_P(Trace, PrintsRequestAndReplyAsTheMainWindowShowsThem) {
    const TraceCase& c = GetParam();
    ZarqOptions options;
    options.deviceId = c.deviceId;
    m_ports.Add(1, options);
    std::vector<std::string> args{"--port", "COM1", "--rate", "9600"};
    // The case's own arguments follow the port and the rate, so options such as --modbus are also
    // tried after others and, in one case, after the command word.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult result = Zarqctl(args);
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, c.out);
}

// These frames are literals, so a mistake shared by the program and the frame builder would still
// show. In F0 01 07 04 03 05 04 the third byte counts all 7 bytes, and the last is the low byte of
// the sum 0x104. The Modbus frames hold address, function 06, register, value and a CRC. The
// broadcast has to end with status 0 although no reply comes.
INSTANTIATE_TEST_SUITE_P(
    Lines, Trace,
    ::testing::Values(TraceCase{"Pause", {"pause"}, 1, "TX F0 01 05 09 FF\nRX F0 01 06 09 00 00\n"},
                      TraceCase{"PlayTwoSegments",
                                {"play", "3", "5"},
                                1,
                                "TX F0 01 07 04 03 05 04\nRX F0 01 06 04 00 FB\n"},
                      TraceCase{"ModbusPlay",
                                {"--modbus", "play", "3"},
                                1,
                                "TX 01 06 00 04 00 03 88 0A\nRX 01 06 00 04 00 03 88 0A\n"},
                      TraceCase{"LoopAtAddress5",
                                {"--address", "5", "loop", "9"},
                                5,
                                "TX F0 05 06 0B 09 0F\nRX F0 05 06 0B 00 06\n"},
                      TraceCase{"OptionsAfterTheCommand",
                                {"stop", "--address", "2"},
                                2,
                                "TX F0 02 05 0A 01\nRX F0 02 06 0A 00 02\n"},
                      // Every unit carries a broadcast out, none answers it.
                      TraceCase{"ModbusBroadcast",
                                {"--modbus", "--address", "0", "pause"},
                                1,
                                "TX 00 06 00 09 00 00 58 19\nsent to every unit (Modbus "
                                "broadcast, address 0): no reply expected\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ZarqctlTest, PlayFillsOneFrameWithUpTo123Segments) {
    ZarqDevice& device = m_ports.Add(1);
    std::vector<std::string> args{"--port", "COM1", "--rate", "9600", "play"};
    Bytes segments;
    // Segments 1 to 123 each take one data byte, and all of them have to arrive in a single frame.
    for (int n = 1; n <= 123; ++n) {
        args.push_back(std::to_string(n));
        segments.push_back(static_cast<uint8_t>(n));
    }
    const ChildResult result = Zarqctl(args);
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    const Bytes frame = BuildPlainFrame(1, 0x04, segments);
    // 123 data bytes and 5 others (start byte, address, length, command and checksum) make 128.
    ASSERT_EQ(frame.size(), 128u);
    EXPECT_EQ(FramesOf(device, 1), (std::vector<ReceivedFrame>{{frame, 9600}}));
}

TEST_F(ZarqctlTest, JsonGivesOneObjectWithTheExchange) {
    m_ports.Add(1);
    const ChildResult result = Zarqctl({"--port", "COM1", "--rate", "9600", "--json", "pause"});
    // An assertion and not an expectation, because parsing the output of a failed run would throw
    // and hide the real cause.
    ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    const nlohmann::json json = nlohmann::json::parse(result.out);
    // Exactly six keys: the five compared below and the time. A key added to the output has to be
    // added here as well.
    EXPECT_EQ(json.size(), 6u) << result.out;
    EXPECT_EQ(json["port"], "COM1");
    EXPECT_EQ(json["rate"], 9600);
    EXPECT_EQ(json["request"], "F0 01 05 09 FF");
    EXPECT_EQ(json["reply"], "F0 01 06 09 00 00");
    EXPECT_EQ(json["reply_valid"], true);
    // The type is asserted first because get<double>() throws on a value that is not a number. The
    // time itself varies, so just its sign is checked.
    ASSERT_TRUE(json["ms"].is_number());
    EXPECT_GE(json["ms"].get<double>(), 0.0);
}

// Bytes that came but are no reply are shown with what is wrong with them.
TEST_F(ZarqctlTest, JsonMarksAReplyThatIsNone) {
    // The reply is cut from 6 bytes to 5, which loses its checksum. The run ends with status 4 but
    // still prints the object, now with the fault in it.
    m_ports.Add(1).SetFaults({.truncateTo = 5});
    const ChildResult result = Zarqctl({"--port", "COM1", "--rate", "9600", "--json", "pause"});
    ASSERT_EQ(result.exitStatus, 4) << ::testing::PrintToString(result);
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["reply"], "F0 01 06 09 00");
    EXPECT_EQ(json["reply_valid"], false);
    EXPECT_EQ(json["reply_fault"], "short: 5 of 6 bytes");
}

// COM names are taken in any case, as Windows takes them, and named as the port list does.
TEST_F(ZarqctlTest, ComNamesAreTakenInAnyCase) {
    ZarqDevice& device = m_ports.Add(3);
    for (const char* name : {"com3", "Com3", "cOM3"}) {
        const ChildResult result = Zarqctl({"--port", name, "--json", "scan"});
        EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
        // Parsed objects are compared, so the order of the keys and the spacing do not matter. The
        // name comes back as "COM3" however it was typed.
        EXPECT_EQ(nlohmann::json::parse(result.out),
                  nlohmann::json({{"port", "COM3"}, {"rate", 9600}}));
    }
    // Three runs with one probe each: the device answers at 9600, the first rate tried, so no scan
    // goes further.
    EXPECT_EQ(device.FrameCount(), 3u);
}

TEST_F(ZarqctlTest, ScanFindsANonDefaultRateOnTheOnlyPort) {
    ZarqOptions options;
    options.rate = 57600;
    ZarqDevice& device = m_ports.Add(1, options);
    // No port is named; with a single port present the program has to choose it by itself.
    const ChildResult text = Zarqctl({"scan"});
    EXPECT_EQ(text.exitStatus, 0) << ::testing::PrintToString(text);
    EXPECT_EQ(text.out, "COM1 57600\n");
    // 57600 is the sixth rate tried, so six probes are recorded. They are compared before the
    // second run adds its own.
    EXPECT_EQ(FramesOf(device, 6), ProbesAt({9600, 4800, 14400, 19200, 38400, 57600}));

    const ChildResult json = Zarqctl({"--json", "scan"});
    EXPECT_EQ(json.exitStatus, 0) << ::testing::PrintToString(json);
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json({{"port", "COM1"}, {"rate", 57600}}));
}

TEST_F(ZarqctlTest, CommandWithoutARateScansFirst) {
    ZarqOptions options;
    options.rate = 14400;
    ZarqDevice& device = m_ports.Add(2, options);
    const ChildResult result = Zarqctl({"--scan", "next"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    // The scan stops at 14400, the third rate, and the command follows at that rate: 3 probes and
    // 1 command are the 4 frames awaited below. Any further probe after the answer would show up
    // here.
    std::vector<ReceivedFrame> expected = ProbesAt({9600, 4800, 14400});
    expected.push_back({{0xF0, 0x01, 0x05, 0x07, 0xFD}, 14400});
    EXPECT_EQ(FramesOf(device, 4), expected);
}

// The records of the window's traffic log, without their times; appended, so two runs give
// two sessions.
TEST_F(ZarqctlTest, LogAppendsTheTrafficRecords) {
    m_ports.Add(1);
    const std::string file = (m_ports.Dir() / "traffic.log").string();
    // Both runs name the same file, so a program that overwrote it would leave 4 records and not
    // 8.
    for (int run = 0; run < 2; ++run) {
        const ChildResult result =
            Zarqctl({"--log", file, "--port", "COM1", "--rate", "9600", "pause"});
        ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    }
    std::ifstream log(file);
    std::vector<std::string> records;
    // Each record is cut after its first space, which ends the time field. A line without a space
    // would be kept whole, since npos + 1 is 0.
    for (std::string line; std::getline(log, line);)
        records.push_back(line.substr(line.find(' ') + 1)); // after the time
    // Each session has four records: OPEN, TX, RX and CLOSE. The assertion also protects the
    // indexing below.
    ASSERT_EQ(records.size(), 8u);
    for (std::size_t session = 0; session < 2; ++session) {
        const auto* at = &records[session * 4];
        // rfind() with position 0 tests whether the text starts with the prefix. What follows it,
        // the device path here and the milliseconds in the RX record, differs between runs.
        EXPECT_EQ(at[0].rfind("COM1 9600 OPEN ", 0), 0u) << at[0];
        EXPECT_EQ(at[1], "COM1 9600 TX F0 01 05 09 FF");
        EXPECT_EQ(at[2].rfind("COM1 9600 RX F0 01 06 09 00 00 (", 0), 0u) << at[2];
        EXPECT_EQ(at[3], "COM1 9600 CLOSE");
    }
}

// A run that got no valid reply waits out the late one before it ends, so that the next run,
// against a device that does not answer it, does not take that reply for its own.
TEST_F(ZarqctlTest, LateReplyDoesNotReachTheNextRun) {
    ZarqDevice& device = m_ports.Add(1);
    for (const bool modbus : {false, true}) {
        SCOPED_TRACE(modbus);
        // The extra 150 ms bring the reply after the program has stopped waiting for it, so the
        // first run ends with status 4 for want of a valid reply.
        device.SetFaults({.extraDelay = std::chrono::milliseconds(150)});
        std::vector<std::string> args{"--port", "COM1", "--rate", "9600", "pause"};
        if (modbus)
            args.insert(args.begin(), "--modbus");
        EXPECT_EQ(Zarqctl(args).exitStatus, 4);
        device.SetFaults({.silent = true});
        // The same command is sent again on purpose: a late reply to the first run would be a
        // perfectly valid answer to this one, and in Modbus even an echo of its very bytes.
        const ChildResult next = Zarqctl(args);
        EXPECT_EQ(next.exitStatus, 4) << ::testing::PrintToString(next);
        // The device is silent now, so a received line could come only from the run before.
        EXPECT_EQ(next.out.find("RX"), std::string::npos) << next.out;
    }
}

// One log file name that has to be refused, with the reason expected at the end of the error line.
struct UnusableLog {
    const char* name;
    std::string file; // in the COM folder; "" is the empty name itself
    std::string reason;
};

void PrintTo(const UnusableLog& row, std::ostream* os) {
    *os << row.name;
}

// Each case starts with a device that would answer, so a run that went on to the port would leave
// a trace there.
class LogThatCannotBeOpened : public ZarqctlTest,
                              public ::testing::WithParamInterface<UnusableLog> {};

// One line at once, status 1, before the port: a FIFO that no program reads must not block
// the open, and an empty name is no "no log".
TEST_P(LogThatCannotBeOpened, StopsBeforeThePort) {
    ZarqDevice& device = m_ports.Add(1);
    const std::filesystem::path fifo = m_ports.Dir() / "fifo";
    // The FIFO is created for each case, though one of them uses it; nothing opens it for reading.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // An empty name is passed on as it is. Joined to the folder it would become the folder's own
    // path and test a different case.
    const std::string file =
        GetParam().file.empty() ? std::string() : (m_ports.Dir() / GetParam().file).string();
    const ChildResult result = Zarqctl({"--log", file, "--port", "COM1", "pause"});
    // Status 1 sets this apart from the 4 of a device that gives no valid reply.
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
    EXPECT_EQ(result.err, "zarqctl: cannot open the log file '" + file + "': " +
                              GetParam().reason + "\n");
    // No frame arrived, not even a probe, although no rate was given and a scan would have come
    // first.
    EXPECT_TRUE(device.Frames().empty());
}

// "." resolves to the COM folder itself, which exists but cannot be opened for writing. Two of the
// reasons are the system's own error texts; those for the empty name and the FIFO are the
// program's.
INSTANTIATE_TEST_SUITE_P(
    Files, LogThatCannotBeOpened,
    ::testing::Values(UnusableLog{"MissingFolder", "no-such-folder/traffic.log",
                                  "No such file or directory"},
                      UnusableLog{"EmptyName", "", "the name is empty"},
                      UnusableLog{"FifoWithoutReader", "fifo", "no program reads this FIFO"},
                      UnusableLog{"Folder", ".", "Is a directory"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
