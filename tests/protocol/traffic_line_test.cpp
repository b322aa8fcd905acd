// The traffic log's words: the line form, the judgments of replies, the file writer.

#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "protocol/reply_judgment.h"
#include "protocol/traffic_file.h"
#include "protocol/traffic_line.h"

#include "case_name.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

// 2026-12-22 06:05:09.123 UTC, which is 14:05:09.123 in China.
const system_clock::time_point kMoment =
    sys_days{year{2026} / December / 22} + hours{6} + minutes{5} + seconds{9} + milliseconds{123};

// Sets the process's time zone for one scope and puts the old one back, so that expected local
// times don't depend on the machine. TZ belongs to the whole process, so no other thread should
// work with local time meanwhile.
class InTimeZone {
public:
    explicit InTimeZone(const char* zone) {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ; not every local time function looks at it
        // again by itself.
        tzset();
    }
    ~InTimeZone() {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    // Empty when TZ was not set, in which case the destructor removes the variable.
    std::string m_old;
};

struct LineCase {
    const char* name;
    TrafficRecord record;
    const char* line;
};

// Builds a record at kMoment plus an offset, with fixed names for the port and its device. The
// offset lets each case say just how far its time lies from 14:05:09.123 in China.
TrafficRecord Record(milliseconds later, int rate, TrafficKind kind, Bytes bytes = {},
                     std::string note = {}) {
    return {kMoment + later, "COM3", "/dev/ttyUSB0", rate, kind, std::move(bytes), std::move(note)};
}

class TrafficLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TrafficLineTest, IsOneLineInTheFixedForm) {
    // The sign in a POSIX zone is what must be added to local time to reach UTC, so CST-8 lies
    // east of Greenwich and prints as +08:00.
    const InTimeZone china("CST-8");
    EXPECT_EQ(FormatTrafficLine(GetParam().record), GetParam().line);
}

// The times carry over into the seconds: 123 ms plus 878 ms gives 10.001. A sent or received
// record without bytes says "none", while an open, close or hang-up has no such word. A purge
// gives its byte count, with "byte" in the singular for one. The device path appears in the open
// lines alone, and a note goes in brackets at the end.
INSTANTIATE_TEST_SUITE_P(
    Records, TrafficLineTest,
    ::testing::Values(
        LineCase{"Request", Record(0ms, 9600, TrafficKind::Tx, {0xF0, 0x01, 0x05, 0x09, 0xFF}),
                 "2026-12-22T14:05:09.123+08:00 COM3 9600 TX F0 01 05 09 FF"},
        LineCase{"Reply",
                 Record(12ms, 9600, TrafficKind::Rx, {0xF0, 0x01, 0x06, 0x09, 0x00, 0x00}, "12 ms"),
                 "2026-12-22T14:05:09.135+08:00 COM3 9600 RX F0 01 06 09 00 00 (12 ms)"},
        LineCase{"NoReply", Record(177ms, 4800, TrafficKind::Rx, {}, "106 ms"),
                 "2026-12-22T14:05:09.300+08:00 COM3 4800 RX none (106 ms)"},
        LineCase{"Purge",
                 Record(878ms, 9600, TrafficKind::Purge, {0xF0, 0x00, 0x06, 0x01, 0x00, 0xF7}),
                 "2026-12-22T14:05:10.001+08:00 COM3 9600 PURGE 6 bytes: F0 00 06 01 00 F7"},
        LineCase{"PurgeOfOneByte", Record(0ms, 9600, TrafficKind::Purge, {0x55}),
                 "2026-12-22T14:05:09.123+08:00 COM3 9600 PURGE 1 byte: 55"},
        LineCase{"HangUp", Record(1879ms, 9600, TrafficKind::HangUp),
                 "2026-12-22T14:05:11.002+08:00 COM3 9600 HANGUP"},
        LineCase{"Open", Record(0ms, 115200, TrafficKind::Open),
                 "2026-12-22T14:05:09.123+08:00 COM3 115200 OPEN /dev/ttyUSB0"},
        LineCase{"FailedOpen",
                 Record(0ms, 9600, TrafficKind::Open, {}, "failed: Device or resource busy"),
                 "2026-12-22T14:05:09.123+08:00 COM3 9600 OPEN /dev/ttyUSB0 (failed: Device or "
                 "resource busy)"},
        LineCase{"Close", Record(0ms, 9600, TrafficKind::Close),
                 "2026-12-22T14:05:09.123+08:00 COM3 9600 CLOSE"},
        LineCase{"NothingSent", Record(0ms, 9600, TrafficKind::Tx, {}, "not sent, write failed"),
                 "2026-12-22T14:05:09.123+08:00 COM3 9600 TX none (not sent, write failed)"}),
    CaseName());

struct ZoneCase {
    const char* name;
    const char* zone;
    milliseconds later;
    const char* time;
};

class LocalTimeTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalTimeTest, CarriesMillisecondsAndTheOffset) {
    const InTimeZone zone(GetParam().zone);
    EXPECT_EQ(FormatLocalTime(kMoment + GetParam().later), GetParam().time);
}

// 06:05 UTC less 3:30 is 02:35, with the half hour kept in the offset. Taking off 123 ms must
// still print .000, so that every line has the same width. Ten hours on from 14:05 falls on the
// next day, which the date has to follow.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimeTest,
    ::testing::Values(ZoneCase{"Utc", "UTC0", 0ms, "2026-12-22T06:05:09.123+00:00"},
                      ZoneCase{"WestOfUtc", "NST+3:30", 0ms, "2026-12-22T02:35:09.123-03:30"},
                      ZoneCase{"WholeSecond", "CST-8", -123ms, "2026-12-22T14:05:09.000+08:00"},
                      ZoneCase{"IntoTheNextDay", "CST-8", 10h, "2026-12-23T00:05:09.123+08:00"}),
    CaseName());

// The tool's own requests, and replies to them as a device may give them.
const Bytes kPause = BuildPlainFrame(1, CMD_PAUSE);
// These six bytes are F0 01 06 09 00 00: the sum F0+01+06+09+00 is 0x100 and wraps to 00.
const Bytes kPauseReply = BuildPlainFrame(1, CMD_PAUSE, std::array<uint8_t, 1>{0x00});
const Bytes kReadRequest = BuildPlainFrame(0, CMD_READ_CONFIG);
// Has the header F0 00 06 01, which is what a configuration write expects back.
const Bytes kWriteAck = BuildPlainFrame(0, CMD_WRITE_CONFIG, std::array<uint8_t, 1>{0x00});

// Serves as the request and as its intact reply, since a register write is answered by its echo.
Bytes ModbusPause() {
    const ModbusFrame frame = BuildWriteRegisterFrame(1, CMD_PAUSE, 0);
    return Bytes(frame.begin(), frame.end());
}

// Works on a copy, so the shared constants stay as they are; `at` must lie within the bytes. The
// sum or CRC is not computed again, which is how the cases get a frame that is wrong in one place.
Bytes Changed(Bytes bytes, std::size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The settings behind kUnifiedText: a change here needs the same change there. 4800 must be a rate
// that has a code, because the result of BaudCodeFromRate is used without a check.
ConfigBlock UnifiedBlock() {
    UnifiedSettings settings;
    settings.baudCode = *BaudCodeFromRate(4800);
    settings.deviceId = 9;
    settings.inputMode = InputMode::OpenLoop;
    settings.playControl = PlayControl::NoSample;
    settings.stopOnOpen = true;
    settings.mp3Flag = true;
    return EncodeUnifiedBlock(settings);
}

// The address is 0 by default, as in kReadRequest; another one stands for a unit that answers with
// its own ID. The frame sum is made here over the finished block, so a fault put into the block
// beforehand leaves the frame itself intact.
Bytes ReadReply(ConfigBlock block, uint8_t address = 0) {
    return BuildPlainFrame(address, CMD_READ_CONFIG, block.bytes);
}

// Flipping all eight bits gives a different sum whatever the old one was.
ConfigBlock WithBadSum(ConfigBlock block) {
    block.bytes[kBlockSum] ^= 0xFF;
    return block;
}

ConfigBlock WithUnknownRate(ConfigBlock block) {
    // The block is sealed after the change; otherwise the judgment would also complain about the
    // block sum. The code is printed in hex, as "rate code 12".
    block.bytes[kBaudCode] = 0x12;
    SealConfigBlock(block);
    return block;
}

// RS-485 and the spare flag are off because UnifiedBlock leaves them at their defaults.
constexpr const char* kUnifiedText = "rate 4800, ID 9, unified: mode 3 open-loop, no-sample, "
                                     "stop on open on, RS-485 off, MP3 on, spare off";

// `notes` is the exact text of the judgment. It is empty for a short reply, probe reply, write
// acknowledgement or echo with nothing to remark, but a block that was read is described even when
// all is well.
struct JudgmentCase {
    const char* name;
    ReplyKind kind;
    Bytes request;
    Bytes reply;
    std::string notes;
};

class JudgmentTest : public ::testing::TestWithParam<JudgmentCase> {};

TEST_P(JudgmentTest, NamesWhatIsWrong) {
    const JudgmentCase& c = GetParam();
    EXPECT_EQ(JudgeReply(c.kind, c.request, c.reply), c.notes);
}

// Several faults are joined by commas, and a cut reply is still judged by what came: F0 01 06 0A
// is 4 of 6 bytes and already shows the wrong command. A wrong block sum still lets the block be
// described, whereas a cut frame or a wrong frame sum gives that fault alone. A block frame is 26
// bytes, five of them around the 21 of the block, so index 25 is its sum. The exception is shorter
// than an echo but is named by its code, not called short.
INSTANTIATE_TEST_SUITE_P(
    Replies, JudgmentTest,
    ::testing::Values(JudgmentCase{"ShortReply", ReplyKind::ShortReply, kPause, kPauseReply, ""},
                      JudgmentCase{"StrayByte", ReplyKind::ShortReply, kPause,
                                   Bytes{0x55, 0xF0, 0x01, 0x06, 0x09, 0x00, 0x00},
                                   "1 stray byte before it"},
                      JudgmentCase{"NoStartByte", ReplyKind::ShortReply, kPause, Bytes{0x55},
                                   "no start byte"},
                      JudgmentCase{"StartByteAlone", ReplyKind::ShortReply, kPause, Bytes{0xF0},
                                   "short: 1 of 6 bytes"},
                      JudgmentCase{"CutAfterTheCommand", ReplyKind::ShortReply, kPause,
                                   Bytes{0xF0, 0x01, 0x06, 0x0A},
                                   "short: 4 of 6 bytes, command 0A is not the "
                                   "request's 09"},
                      JudgmentCase{"WrongSum", ReplyKind::ShortReply, kPause,
                                   Changed(kPauseReply, 5, 0x01), "sum wrong"},
                      JudgmentCase{"OtherCommand", ReplyKind::ShortReply, kPause,
                                   BuildPlainFrame(1, CMD_STOP, std::array<uint8_t, 1>{0x00}),
                                   "command 0A is not the request's 09"},
                      JudgmentCase{"Identified", ReplyKind::Probe,
                                   Bytes(kProbeRequest.begin(), kProbeRequest.end()),
                                   Bytes(kProbeReply.begin(), kProbeReply.end()), ""},
                      JudgmentCase{"NotIdentified", ReplyKind::Probe,
                                   Bytes(kProbeRequest.begin(), kProbeRequest.end()),
                                   Bytes{0xF0, 0x00, 0x06},
                                   "short: 3 of 6 bytes, not the identification reply"},
                      JudgmentCase{"WriteAcknowledged", ReplyKind::Configuration,
                                   BuildPlainFrame(0, CMD_WRITE_CONFIG, UnifiedBlock().bytes),
                                   kWriteAck, ""},
                      JudgmentCase{
                          "WriteAckOfAnotherCommand", ReplyKind::Configuration,
                          BuildPlainFrame(0, CMD_WRITE_CONFIG, UnifiedBlock().bytes),
                          BuildPlainFrame(0, CMD_READ_CONFIG, std::array<uint8_t, 1>{0x00}),
                          "header is not F0 xx 06 01"},
                      // Taken, but worth a note: the request went to address 0.
                      JudgmentCase{
                          "WriteAckWithTheUnitsId", ReplyKind::Configuration,
                          BuildPlainFrame(0, CMD_WRITE_CONFIG, UnifiedBlock().bytes),
                          BuildPlainFrame(9, CMD_WRITE_CONFIG, std::array<uint8_t, 1>{0x00}),
                          "address 09"},
                      JudgmentCase{"BlockRead", ReplyKind::Configuration,
                                   kReadRequest, ReadReply(UnifiedBlock()), kUnifiedText},
                      JudgmentCase{"BlockReadWithTheUnitsId", ReplyKind::Configuration,
                                   kReadRequest, ReadReply(UnifiedBlock(), 9),
                                   std::string("address 09, ") + kUnifiedText},
                      JudgmentCase{"BlockWithBadBlockSum", ReplyKind::Configuration,
                                   kReadRequest, ReadReply(WithBadSum(UnifiedBlock())),
                                   std::string("block sum wrong, ") + kUnifiedText},
                      JudgmentCase{
                          "BlockOfAnUnknownRate", ReplyKind::Configuration,
                          kReadRequest, ReadReply(WithUnknownRate(ConfigBlock{})),
                          "rate code 12, ID 0, per channel: modes 0000 0000 0000 0000, preempt "
                          "none, "
                          "no sample none, stop on open none, RS-485 off, MP3 off, spare off"},
                      JudgmentCase{"BlockCut", ReplyKind::Configuration,
                                   kReadRequest, Truncated(ReadReply(UnifiedBlock()), 20),
                                   "short: 20 of 26 bytes"},
                      JudgmentCase{"BlockWithWrongFrameSum", ReplyKind::Configuration,
                                   kReadRequest, Changed(ReadReply(UnifiedBlock()), 25, 0x00),
                                   "sum wrong"},
                      JudgmentCase{"Echo", ReplyKind::ModbusEcho, ModbusPause(), ModbusPause(), ""},
                      JudgmentCase{"BadCrc", ReplyKind::ModbusEcho, ModbusPause(),
                                   Changed(ModbusPause(), 7, 0x37), "bad CRC"},
                      JudgmentCase{"EchoOfAnotherRequest", ReplyKind::ModbusEcho, ModbusPause(),
                                   [] {
                                       // An intact frame with a right CRC, so the comparison with
                                       // the request is what finds it out.
                                       const ModbusFrame other =
                                           BuildWriteRegisterFrame(1, CMD_STOP, 0);
                                       return Bytes(other.begin(), other.end());
                                   }(),
                                   "echo does not match"},
                      JudgmentCase{"Exception", ReplyKind::ModbusEcho, ModbusPause(),
                                   WithCrc16({0x01, 0x86, 0x02}),
                                   "exception 02 illegal data address"},
                      JudgmentCase{"ShortEcho", ReplyKind::ModbusEcho, ModbusPause(),
                                   Bytes{0x01, 0x06, 0x00}, "short: 3 of 8 bytes"}),
    CaseName());

// A request without a block gives an empty text. So does a write whose last byte, the frame sum at
// index 25, is wrong: the block is not described from a damaged frame.
TEST(DescribeRequest, ShowsTheBlockOfAConfigurationWriteOnly) {
    EXPECT_EQ(DescribeRequest(BuildPlainFrame(0, CMD_WRITE_CONFIG, UnifiedBlock().bytes)),
              kUnifiedText);
    EXPECT_EQ(DescribeRequest(kReadRequest), "");
    EXPECT_EQ(DescribeRequest(kPause), "");
    EXPECT_EQ(DescribeRequest(
                  Changed(BuildPlainFrame(0, CMD_WRITE_CONFIG, UnifiedBlock().bytes), 25, 0x00)),
              "");
}

class TrafficFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use an
    // empty path.
    void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }

    // Opens the file anew at each call, so it sees what has reached the file and not what a writer
    // still holds in its buffer. A file that cannot be opened reads as empty text.
    static std::string Contents(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScratchDir m_dir{"log"};
};

TEST_F(TrafficFileTest, AppendsOneFlushedLinePerRecord) {
    const fs::path path = m_dir.Path() / "traffic.log";
    { std::ofstream(path) << "earlier line\n"; }
    // Must stand before the record is written, as the expected line carries China's time.
    const InTimeZone china("CST-8");
    std::string error;
    std::unique_ptr<TrafficFile> log = TrafficFile::Open(path, error);
    ASSERT_TRUE(log) << error;
    // The outer Record is the log's method, the inner one the helper above that builds the record.
    // The line goes after the earlier one, so opening must not empty the file.
    log->Record(Record(0ms, 9600, TrafficKind::Tx, kPause));
    // Written through at once: readable while the log is still open.
    EXPECT_EQ(Contents(path), "earlier line\n2026-12-22T14:05:09.123+08:00 COM3 9600 TX F0 01 05 "
                              "09 FF\n");
}

TEST_F(TrafficFileTest, CreatesAMissingFile) {
    const fs::path path = m_dir.Path() / "new.log";
    std::string error;
    // The log lives just for this statement, so the file is closed again before it is looked at.
    // Its size of 0 shows that opening writes no heading.
    ASSERT_TRUE(TrafficFile::Open(path, error));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(TrafficFileTest, AnUnwritablePathIsAClearError) {
    // Two ways to fail: the parent folder is missing, which Open does not create, and the path is
    // itself a folder. In both the message must name the path and stay on one line.
    for (const fs::path& path : {m_dir.Path() / "no-such-folder" / "traffic.log", m_dir.Path()}) {
        std::string error;
        EXPECT_FALSE(TrafficFile::Open(path, error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// /dev/full can be opened, but a write to it fails as on a full disk, so the error comes from
// Record and not from Open. The second failure must stay silent, or a full disk would bring a
// message for each record.
TEST_F(TrafficFileTest, AFailingWriteIsToldOnce) {
    std::string error;
    std::unique_ptr<TrafficFile> log = TrafficFile::Open("/dev/full", error);
    ASSERT_TRUE(log) << error;
    ::testing::internal::CaptureStderr();
    log->Record(Record(0ms, 9600, TrafficKind::Tx, kPause));
    log->Record(Record(0ms, 9600, TrafficKind::Tx, kPause));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("/dev/full"), std::string::npos) << told;
    // One line break for two failed writes: the message is a single whole line, and it is not
    // repeated.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

} // namespace
