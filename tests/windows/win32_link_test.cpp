// The link's contract on the Win32 backend: link_probe.exe under Wine opens COM ports whose
// far side is a pseudo-terminal driven here. The Wine prefix comes from wine_run.sh.

#include "protocol/bytes.h"
#include "tests/protocol/case_name.h"
#include "sim/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/device_turnaround.h"
#include "tests/support/fd_io.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

Bytes AllByteValues() {
    Bytes bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

std::string Hex(const Bytes& bytes) {
    std::string hex;
    char digits[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

// One line of the probe's output, split at blanks: {"read", "3", "010203", "106.3"}.
using Reply = std::vector<std::string>;

// The time of a transfer's reply, which ends "MS lost=0".
double Milliseconds(const Reply& reply) {
    return reply.size() < 2 ? -1 : std::stod(reply[reply.size() - 2]);
}

class Win32Link : public ::testing::Test {
protected:
    void SetUp() override {
        const char* prefix = std::getenv("WINEPREFIX");
        const char* noPort = std::getenv("WINE_NO_PORT");
        ASSERT_TRUE(prefix != nullptr && noPort != nullptr) << "run by wine_run.sh";
        m_dos = fs::path(prefix) / "dosdevices";
        m_noPort = noPort;
        ASSERT_TRUE(m_pty.IsOpen());
        LinkPort(1);
    }
    void TearDown() override {
        for (const fs::path& link : m_links) {
            fs::remove(link);
            fs::create_symlink(m_noPort, link);
        }
    }

    // COMn leads to this test's pseudo-terminal.
    void LinkPort(int n) {
        const fs::path link = m_dos / ("com" + std::to_string(n));
        fs::remove(link);
        fs::create_symlink(m_pty.SlavePath(), link);
        m_links.push_back(link);
    }

    // Starts the probe with `calls`; the far side acts while it runs.
    void Start(const std::vector<std::string>& calls) {
        std::vector<std::string> args{LINK_PROBE_PATH};
        args.insert(args.end(), calls.begin(), calls.end());
        m_probe = std::make_unique<ChildProcess>(WINE_PATH, args);
        ASSERT_TRUE(m_probe->Started());
    }

    // Waits for the probe's line `line`.
    void AwaitLine(const std::string& line) {
        m_seen = m_probe->Out().LineWith(line, std::chrono::seconds(20));
        ASSERT_NE(m_seen, "") << line;
        m_seen += '\n';
    }

    // The probe's remaining lines, once it has ended.
    std::vector<Reply> Finish() {
        std::istringstream out(m_seen + m_probe->Out().Rest());
        EXPECT_EQ(m_probe->Reap(), 0) << m_probe->Err().Rest();
        std::vector<Reply> replies;
        for (std::string line; std::getline(out, line);) {
            std::istringstream words(line);
            Reply reply;
            for (std::string word; words >> word;)
                reply.push_back(word);
            if (!reply.empty() && reply.front() != "lost")
                replies.push_back(reply);
            else if (!reply.empty())
                replies.back().push_back("lost=" + reply.back());
        }
        return replies;
    }

    std::vector<Reply> Run(const std::vector<std::string>& calls) {
        Start(calls);
        return Finish();
    }

    PseudoTerminal m_pty;
    fs::path m_dos;    // the prefix's dosdevices: comN leads to COMn's device
    fs::path m_noPort; // what a COM name without a device leads to
    std::vector<fs::path> m_links;
    std::unique_ptr<ChildProcess> m_probe;
    std::string m_seen; // the line AwaitLine took, with its line break
};

const std::string kCom1 = "\\\\.\\COM1";

class LineRate : public Win32Link, public ::testing::WithParamInterface<int> {};

TEST_P(LineRate, FarSideSeesTheRate) {
    Start({"open", kCom1, std::to_string(GetParam()), "wait", "300"});
    AwaitLine("open 1");
    EXPECT_EQ(m_pty.LineSpeed(), GetParam());
    Finish();
}

INSTANTIATE_TEST_SUITE_P(Rates, LineRate, ::testing::Values(4800, 9600, 19200, 57600, 115200));

// The rate another program left on the port comes back when the port closes; a refused open
// (14400 bit/s, which Wine cannot set on a pseudo-terminal) leaves it too.
TEST_F(Win32Link, ClosingRestoresTheSettingsFoundAtOpen) {
    termios before{};
    ASSERT_EQ(tcgetattr(m_pty.MasterFd(), &before), 0);
    cfsetspeed(&before, B4800);
    ASSERT_EQ(tcsetattr(m_pty.MasterFd(), TCSANOW, &before), 0);
    Start({"open", kCom1, "14400", "open", kCom1, "19200", "wait", "300", "close"});
    AwaitLine("open 1");
    EXPECT_EQ(m_pty.LineSpeed(), 19200);
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2][0], "close");
    EXPECT_EQ(m_pty.LineSpeed(), 4800);
}

TEST_F(Win32Link, EveryByteValuePassesUnchangedBothWays) {
    const Bytes all = AllByteValues();
    Start({"open", kCom1, "9600", "write", Hex(all), "read", "256"});
    const Bytes received = ReadUpTo(m_pty.MasterFd(), all.size(), std::chrono::seconds(20));
    EXPECT_EQ(received, all);
    WaitAsADeviceWould(all.size(), all.size(), 9600);
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), all));
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[1][1], "256");
    // The write returned only once the bytes had left: 256 bytes at 9600 bit/s are 267 ms.
    EXPECT_GE(Milliseconds(replies[1]), 266);
    EXPECT_EQ(replies[2][1], "256");
    EXPECT_EQ(replies[2][2], Hex(all));
}

struct TimeOutCase {
    const char* name;
    Bytes sent; // by the far side before the read
    const char* count;
    const char* bytes;
};

class ReadTimeOut : public Win32Link, public ::testing::WithParamInterface<TimeOutCase> {};

// A read of 6 gives what came within 6 + 100 ms: nothing on a silent line, or a partial count.
TEST_P(ReadTimeOut, GivesWhatCameAfterTheTimeOut) {
    Start({"open", kCom1, "9600", "wait", "200", "read", "6"});
    AwaitLine("open 1");
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), GetParam().sent));
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2][1], GetParam().count);
    EXPECT_EQ(replies[2][2], GetParam().bytes);
    EXPECT_GE(Milliseconds(replies[2]), 100);
    EXPECT_EQ(replies[2].back(), "lost=0");
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadTimeOut,
                         ::testing::Values(TimeOutCase{"Silent", {}, "0", "-"},
                                           TimeOutCase{"Partial", {0x01, 0x02, 0x03}, "3", "010203"}),
                         CaseName());

// How soon the read returns is for bench/, not for a timed assertion on a busy machine.
TEST_F(Win32Link, WaitingBytesComeInOneRead) {
    Start({"open", kCom1, "9600", "wait", "200", "read", "6"});
    AwaitLine("open 1");
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), {0xF0, 0x00, 0x06, 0x00, 0x10, 0x06}));
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2][1], "6");
    EXPECT_EQ(replies[2][2], "F00006001006");
}

TEST_F(Win32Link, PurgeDropsWaitingInput) {
    Start({"open", kCom1, "9600", "wait", "200", "purge", "read", "4"});
    AwaitLine("open 1");
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), {0x55, 0x55, 0x55, 0x55}));
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[3][1], "0");
}

// The port we hold is not offered; once closed it is again. COM10 and above open by the
// "\\.\" form.
TEST_F(Win32Link, OpenPortIsHeldExclusively) {
    LinkPort(12);
    const std::vector<Reply> replies =
        Run({"open", "\\\\.\\COM12", "9600", "exists", "12", "close", "exists", "12"});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0][1], "1");
    EXPECT_EQ(replies[1][1], "0");
    EXPECT_EQ(replies[3][1], "1");
}

// COM30-COM256, as Windows numbers USB adapters: held, offered and carrying bytes alike.
class HighPort : public Win32Link, public ::testing::WithParamInterface<int> {};

TEST_P(HighPort, OpensAndCarriesBytes) {
    const std::string n = std::to_string(GetParam());
    const std::string path = "\\\\.\\COM" + n;
    LinkPort(GetParam());
    Start({"exists", n, "open", path, "9600", "exists", n, "write", "F0000500F5", "wait", "300",
           "read", "6"});
    AwaitLine("exists");
    const Bytes probe = ReadUpTo(m_pty.MasterFd(), 5, std::chrono::seconds(20));
    EXPECT_EQ(probe, (Bytes{0xF0, 0x00, 0x05, 0x00, 0xF5}));
    WaitAsADeviceWould(5, 6, 9600);
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), {0xF0, 0x00, 0x06, 0x00, 0x10, 0x06}));
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 6u);
    EXPECT_EQ(replies[0][1], "1");
    EXPECT_EQ(replies[1][1], "1");
    EXPECT_EQ(replies[2][1], "0") << "the port we hold is not offered";
    EXPECT_EQ(replies[5][1], "6");
    EXPECT_EQ(replies[5][2], "F00006001006");
}

INSTANTIATE_TEST_SUITE_P(Numbers, HighPort, ::testing::Values(35, 200));

TEST_F(Win32Link, MissingPortOpensNothing) {
    const std::vector<Reply> replies =
        Run({"exists", "5", "open", "\\\\.\\COM5", "9600", "read", "1", "write", "00"});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0][1], "0");
    EXPECT_EQ(replies[1][1], "0");
    EXPECT_EQ(replies[2][1], "-1");
    EXPECT_EQ(replies[3][1], "-1");
    EXPECT_EQ(replies[3].back(), "lost=0") << "no port is no lost line";
}

// Every way an open can end (a missing port, a refused rate, a good open closed again, a
// port tried while held) leaves the process with the handles it had.
TEST_F(Win32Link, NoHandleIsLeftBehind) {
    std::vector<std::string> calls{"open", kCom1, "9600", "close", "handles",
                                   "open", kCom1, "9600", "handles", "close"};
    for (int i = 0; i < 5; ++i) {
        for (const char* step : {"open", "\\\\.\\COM5", "9600", "open", kCom1.c_str(), "14400", "open",
                                 kCom1.c_str(), "9600", "exists", "1", "close", "exists", "1"})
            calls.push_back(step);
    }
    calls.push_back("handles");
    const std::vector<Reply> replies = Run(calls);
    ASSERT_GE(replies.size(), 8u);
    ASSERT_EQ(replies[2][0], "handles");
    EXPECT_NE(replies[4], replies[2]) << "an open port holds a handle";
    EXPECT_EQ(replies.back(), replies[2]);
    EXPECT_EQ(replies[7][1], "0") << "14400 bit/s cannot be set on a pseudo-terminal under Wine";
}

// The far side goes away, as a pulled adapter does: the transfers fail and the line is lost.
TEST_F(Win32Link, HangUpOfTheFarSideIsALostLine) {
    Start({"open", kCom1, "9600", "write", "F0", "wait", "200", "read", "6", "write", "F0"});
    ASSERT_EQ(ReadUpTo(m_pty.MasterFd(), 1, std::chrono::seconds(20)), Bytes{0xF0});
    m_pty.CloseMaster();
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[3][1], "-1");
    EXPECT_EQ(replies[3].back(), "lost=1");
    EXPECT_EQ(replies[4][1], "-1");
}

// Between exchanges: a look at the line moves no byte and finds the far side gone.
TEST_F(Win32Link, HangUpBetweenExchangesIsSeenByALook) {
    Start({"open", kCom1, "9600", "check", "write", "F0", "watch", "20000"});
    ASSERT_EQ(ReadUpTo(m_pty.MasterFd(), 1, std::chrono::seconds(20)), Bytes{0xF0});
    m_pty.CloseMaster();
    const std::vector<Reply> replies = Finish();
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[1], (Reply{"check", "0", "lost=0"}));
    EXPECT_EQ(replies[3], (Reply{"check", "1", "lost=1"}));
}

} // namespace
