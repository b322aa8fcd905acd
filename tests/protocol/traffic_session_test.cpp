// The traffic log of a whole session against the simulator, line by line: the rate scan, a
// play, Modbus, the configuration read and write, a silent device, a late reply that a purge
// drops, stale bytes that a command without a purge finds once its request has left, garbled
// replies, a hang-up.

#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/device_scan.h"
#include "protocol/hex_text.h"
#include "protocol/plain_frame.h"
#include "protocol/traffic_file.h"
#include "protocol/traffic_line.h"
#include "protocol/traffic_log.h"
#include "sim/zarq_device.h"
#include "tests/sim/device_fixture.h"
#include "tests/support/fd_io.h"
#include "tests/support/simulated_ports.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LogLines final : public TrafficSink {
public:
    void Record(const TrafficRecord& record) override {
        records.push_back(record);
        lines.push_back(FormatTrafficLine(record));
    }
    std::vector<TrafficRecord> records;
    std::vector<std::string> lines;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when `line` is a time field, a blank and `expected`, in which "<ms>" stands for any
// whole number of milliseconds.
bool LineMatches(std::string_view line, std::string_view expected) {
    constexpr std::string_view kTimeShape = "0000-00-00T00:00:00.000+00:00 "; // 0: a digit
    if (line.size() < kTimeShape.size())
        return false;
    for (std::size_t i = 0; i < kTimeShape.size(); ++i) {
        const char want = kTimeShape[i];
        const char got = line[i];
        const bool fits = want == '0'   ? IsDigit(got)
                          : want == '+' ? got == '+' || got == '-'
                                        : got == want;
        if (!fits)
            return false;
    }
    line.remove_prefix(kTimeShape.size());
    constexpr std::string_view kDelay = "<ms>";
    for (std::size_t at; (at = expected.find(kDelay)) != std::string_view::npos;) {
        if (!line.starts_with(expected.substr(0, at)))
            return false;
        line.remove_prefix(at);
        expected.remove_prefix(at + kDelay.size());
        std::size_t digits = 0;
        while (digits < line.size() && IsDigit(line[digits]))
            ++digits;
        if (digits == 0 || !line.substr(digits).starts_with(" ms"))
            return false;
        line.remove_prefix(digits + 3);
    }
    return line == expected;
}

class TrafficSession : public ::testing::Test {
protected:
    void SetUp() override {
        ZarqOptions options;
        options.rate = 19200;
        m_device = &m_ports.Add(3, options);
        ASSERT_FALSE(m_device->SlavePath().empty());
        SubscribeTraffic(&m_log);
    }

    void TearDown() override {
        ClosePort();
        UnsubscribeTraffic(&m_log);
    }

    // The lines logged since the last call, each against its pattern.
    void ExpectNewLines(const std::vector<std::string>& expected) {
        ASSERT_GE(m_log.lines.size(), m_checked);
        const std::vector<std::string> got(m_log.lines.begin() + m_checked, m_log.lines.end());
        m_checked = m_log.lines.size();
        ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(LineMatches(got[i], expected[i]))
                << got[i] << "\n  expected: <time> " << expected[i];
    }

    void Command(CommandProtocol protocol, uint8_t code, std::string_view segments = "") {
        ExchangeCommand(protocol, 1, *FindDeviceCommand(code), segments);
    }

    // Waits until the device has answered `count` times and its bytes wait in the port.
    void AwaitQueuedReply(std::size_t count, int bytes) {
        ASSERT_TRUE(m_device->WaitForReplies(count, kWaitLimit));
        ASSERT_TRUE(AwaitInputQueued(g_hPort.Fd(), bytes));
    }

    SimulatedPorts m_ports;
    ZarqDevice* m_device = nullptr;
    LogLines m_log;
    std::size_t m_checked = 0;
};

TEST_F(TrafficSession, EveryStepIsOneLine) {
    std::string error;
    const fs::path logPath = m_ports.Dir() / "traffic.log";
    const std::unique_ptr<TrafficFile> file = TrafficFile::Open(logPath, error);
    ASSERT_TRUE(file) << error;
    const std::string device = fs::canonical(m_device->SlavePath()).string();

    // The scan: every rate tried until the device answers at 19200.
    const ScanResult scan = ScanDeviceRate("\\\\.\\COM3");
    ASSERT_EQ(scan.outcome, ScanOutcome::Connected);
    ASSERT_EQ(scan.rate, 19200);
    std::vector<std::string> scanLines;
    for (const char* rate : {"9600", "4800", "14400"}) {
        const std::string at = std::string("COM3 ") + rate + " ";
        scanLines.insert(scanLines.end(), {at + "OPEN " + device, at + "TX F0 00 05 00 F5",
                                           at + "RX none (<ms>)", at + "CLOSE"});
    }
    scanLines.insert(scanLines.end(), {"COM3 19200 OPEN " + device, "COM3 19200 TX F0 00 05 00 F5",
                                       "COM3 19200 RX F0 00 06 00 10 06 (<ms>)"});
    ExpectNewLines(scanLines);

    Command(CommandProtocol::Plain, CMD_PLAY, "3 5");
    ExpectNewLines(
        {"COM3 19200 TX F0 01 07 04 03 05 04", "COM3 19200 RX F0 01 06 04 00 FB (<ms>)"});
    Command(CommandProtocol::ModbusRtu, CMD_PAUSE);
    ExpectNewLines(
        {"COM3 19200 TX 01 06 00 09 00 00 59 C8", "COM3 19200 RX 01 06 00 09 00 00 59 C8 (<ms>)"});

    // The configuration exchanges show their block in one line.
    ConfigBlock block;
    ASSERT_TRUE(ReadConfig(block));
    ExpectNewLines({"COM3 19200 TX F0 00 05 02 F7",
                    "COM3 19200 RX " + HexLine(BuildPlainFrame(0, CMD_READ_CONFIG, block.bytes)) +
                        " (<ms>, rate 19200, ID 1, unified: mode 0 close-once, queue, stop on "
                        "open off, RS-485 off, MP3 off, spare off)"});
    ChannelSettings channels;
    channels.baudCode = *BaudCodeFromRate(9600);
    channels.deviceId = 2;
    channels.inputs[0] = {InputMode::CloseLoop, PlayControl::Preempt, true};
    channels.inputs[4].playControl = PlayControl::NoSample;
    channels.inputs[15].mode = InputMode::ChangeOnce;
    channels.rs485Flag = true;
    const ConfigBlock written = EncodeChannelBlock(channels);
    ASSERT_TRUE(WriteConfig(written));
    ExpectNewLines({"COM3 19200 TX " +
                        HexLine(BuildPlainFrame(0, CMD_WRITE_CONFIG, written.bytes)) +
                        " (rate 9600, ID 2, per channel: modes 1000 0000 0000 0004, preempt 1, no "
                        "sample 5, stop on open 1, RS-485 on, MP3 off, spare off)",
                    "COM3 19200 RX F0 00 06 01 00 F7 (<ms>)"});

    m_device->SetFaults({.silent = true});
    Command(CommandProtocol::Plain, CMD_STOP);
    ExpectNewLines({"COM3 19200 TX F0 01 05 0A 00", "COM3 19200 RX none (<ms>)"});

    // A reply that comes after the hunt gave up waits in the port. After that failed
    // exchange the line is kept quiet before the next request: "prev", which writes without
    // a purge, discards the late reply first and takes only its own.
    m_device->SetFaults({.extraDelay = std::chrono::milliseconds(300)});
    const std::size_t replies = m_device->ReplyCount();
    Command(CommandProtocol::Plain, CMD_VOLUME_UP);
    AwaitQueuedReply(replies + 1, 6);
    m_device->SetFaults({});
    Command(CommandProtocol::Plain, CMD_PREV);
    ExpectNewLines({"COM3 19200 TX F0 01 05 05 FB", "COM3 19200 RX none (<ms>)",
                    "COM3 19200 PURGE 6 bytes: F0 01 06 05 00 FC (late)",
                    "COM3 19200 TX F0 01 05 08 FE", "COM3 19200 RX F0 01 06 08 00 FF (<ms>)"});

    // Bytes left after a reply wait in the input while "prev", which writes without a purge,
    // sends its request: they are there by the time it has left, so stale, not its reply.
    m_device->SetFaults({.trailingBytes = 2});
    Command(CommandProtocol::Plain, CMD_NEXT);
    ASSERT_TRUE(AwaitInputQueued(g_hPort.Fd(), 2));
    m_device->SetFaults({});
    Command(CommandProtocol::Plain, CMD_PREV);
    ExpectNewLines({"COM3 19200 TX F0 01 05 07 FD", "COM3 19200 RX F0 01 06 07 00 FE (<ms>)",
                    "COM3 19200 TX F0 01 05 08 FE", "COM3 19200 PURGE 2 bytes: 55 55 (stale)",
                    "COM3 19200 RX F0 01 06 08 00 FF (<ms>)"});

    // Stray bytes are part of the reply on the line; a wrong sum and a wrong CRC are named.
    m_device->SetFaults({.strayBytes = 2, .corruptChecksum = true});
    Command(CommandProtocol::Plain, CMD_PLAY, "7");
    m_device->SetFaults({.corruptChecksum = true});
    Command(CommandProtocol::ModbusRtu, CMD_STOP);
    ExpectNewLines({"COM3 19200 TX F0 01 06 04 07 02",
                    "COM3 19200 RX 55 55 F0 01 06 04 00 04 (<ms>, 2 stray bytes before it, sum "
                    "wrong)",
                    "COM3 19200 TX 01 06 00 0A 00 00 A9 C8",
                    "COM3 19200 RX 01 06 00 0A 00 00 A9 37 (<ms>, bad CRC)"});

    m_device->SetFaults({.hangUp = true});
    Command(CommandProtocol::Plain, CMD_PAUSE);
    EXPECT_TRUE(PortLineLost());
    ClosePort();
    ExpectNewLines({"COM3 19200 TX F0 01 05 09 FF", "COM3 19200 HANGUP", "COM3 19200 CLOSE"});

    // A reply that never came waited its whole window.
    for (const TrafficRecord& record : m_log.records) {
        if (record.kind == TrafficKind::Rx && record.bytes.empty()) {
            EXPECT_GE(std::stoi(record.note), 100) << record.note;
        }
    }
    std::vector<std::string> times;
    for (const std::string& line : m_log.lines)
        times.push_back(line.substr(0, line.find(' ')));
    EXPECT_TRUE(std::ranges::is_sorted(times));

    // The file holds the very same lines.
    std::ifstream in(logPath);
    std::vector<std::string> fileLines;
    for (std::string line; std::getline(in, line);)
        fileLines.push_back(line);
    EXPECT_EQ(fileLines, m_log.lines);
}

// On a line that echoes, the log shows each echo taken off, the first one saying what the
// line does, and the reply after it.
TEST_F(TrafficSession, EchoesAreTakenOffAndSaid) {
    m_device->SetFaults({.echoAfter = std::chrono::milliseconds(0)});
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 19200), 1);
    ASSERT_EQ(ProbeDevice(), 1);
    Command(CommandProtocol::ModbusRtu, CMD_PAUSE);
    m_log.lines.erase(m_log.lines.begin()); // the OPEN line
    ExpectNewLines({"COM3 19200 TX F0 00 05 00 F5",
                    "COM3 19200 PURGE 5 bytes: F0 00 05 00 F5 (echo: the line gives back what is "
                    "sent)",
                    "COM3 19200 RX F0 00 06 00 10 06 (<ms>)",
                    "COM3 19200 TX 01 06 00 09 00 00 59 C8",
                    "COM3 19200 PURGE 8 bytes: 01 06 00 09 00 00 59 C8 (echo)",
                    "COM3 19200 RX 01 06 00 09 00 00 59 C8 (<ms>)"});
}

TEST_F(TrafficSession, AListenerThatComesLaterKnowsTheOpenPort) {
    UnsubscribeTraffic(&m_log);
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 19200), 1);
    SubscribeTraffic(&m_log);
    Command(CommandProtocol::Plain, CMD_NEXT);
    ExpectNewLines({"COM3 19200 TX F0 01 05 07 FD", "COM3 19200 RX F0 01 06 07 00 FE (<ms>)"});
}

TEST_F(TrafficSession, AFailedOpenSaysWhy) {
    EXPECT_EQ(OpenPort("\\\\.\\COM4", 9600), 0);
    ExpectNewLines(
        {"COM4 9600 OPEN " + m_ports.PathOf(4) + " (failed: No such file or directory)"});
}

TEST_F(TrafficSession, NothingIsRecordedAfterTheLastListenerLeft) {
    UnsubscribeTraffic(&m_log);
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 19200), 1);
    Command(CommandProtocol::Plain, CMD_NEXT);
    ClosePort();
    EXPECT_TRUE(m_log.lines.empty());
}

} // namespace
