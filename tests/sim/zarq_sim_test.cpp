// The program zarq-sim, started as a child process like a user would start it.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "tests/support/child_process.h"
#include "tests/support/fd_io.h"
#include "tests/support/scratch_dir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test starts its own child with Spawn. out and err only borrow from m_child: they are null
// before the first Spawn and stop being valid once another Spawn or TearDown replaces or resets
// the child.
class ZarqSimProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }
    // Runs even when an ASSERT ended the test early, so the port is closed and the child gone
    // before the next test. The variable is process-wide: left set, it would point later tests at
    // this test's folder.
    void TearDown() override {
        ClosePort();
        m_child.reset();
        unsetenv("ORVANTIS_PORT_DIR");
    }

    // Starts zarq-sim with `args`; its standard output is `out`, its errors `err`.
    void Spawn(const std::vector<std::string>& args) {
        m_child = std::make_unique<ChildProcess>(ZARQ_SIM_PATH, args);
        ASSERT_TRUE(m_child->Started());
        out = &m_child->Out();
        err = &m_child->Err();
    }

    // Waits for the child's end; its wait status.
    int Reap() { return m_child->Reap(); }

    ScratchDir m_dir{"zarq-sim"};
    // Built from m_dir, so it must stay declared after it: members are initialised in order of
    // declaration.
    fs::path m_link = m_dir.Path() / "COM1";
    std::unique_ptr<ChildProcess> m_child;
    ChildOutput* out = nullptr;
    ChildOutput* err = nullptr;
};

// LineWith throws away the lines it skips, so the expected log lines must be asked for in the
// order the program prints them: ready, identified, playing.
TEST_F(ZarqSimProgram, ServesThroughItsLinkAndRemovesItOnSigterm) {
    Spawn({"--link", m_link.string(), "--rate", "19200", "--id", "7"});
    // Waiting for this line is what makes the symlink check below free of a race with the child's
    // start.
    const std::string ready = out->LineWith("zarq-sim ready: ");
    ASSERT_FALSE(ready.empty()) << err->Rest();
    EXPECT_NE(ready.find(m_link.string() + " -> /dev/pts/"), std::string::npos) << ready;
    EXPECT_NE(ready.find("19200 bit/s, ID 7"), std::string::npos) << ready;
    ASSERT_TRUE(fs::is_symlink(m_link));

    // Through ORVANTIS_PORT_DIR, as the tool finds it.
    setenv("ORVANTIS_PORT_DIR", m_dir.Path().c_str(), 1);
    // The Windows device name ends in COM1, the same name as the link in m_dir. The first open
    // uses 9600 on a 19200 device, so its probe must fail before the second open succeeds.
    ASSERT_EQ(OpenPort("\\\\.\\COM1", 9600), 1);
    EXPECT_FALSE(Probe());
    ASSERT_EQ(OpenPort("\\\\.\\COM1", 19200), 1);
    EXPECT_TRUE(Probe());
    EXPECT_FALSE(out->LineWith("probe: identified").empty());
    EXPECT_EQ(Command(7, CMD_PLAY, {3}), ShortReply(7, CMD_PLAY));
    EXPECT_FALSE(out->LineWith("playing segment 3").empty());
    ClosePort();

    ASSERT_EQ(kill(m_child->Pid(), SIGTERM), 0);
    const int status = Reap();
    ASSERT_TRUE(WIFEXITED(status));
    // A process that SIGTERM itself ended would fail WIFEXITED above; exit code 0 shows that the
    // program caught the signal and finished normally.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // symlink_status looks at the link itself. Plain exists would follow it to the vanished
    // terminal and report false even if the link had been left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_link)));
}

// The folders it made for its link go with it; one that holds something else stays.
TEST_F(ZarqSimProgram, RemovesTheFoldersItMadeForItsLink) {
    // The first pass leaves only the program's own link in the folders, the second adds COM2
    // beside it. One foreign entry in "deeper" keeps "made" as well, since a folder that is not
    // empty cannot be removed.
    for (const bool foreignEntry : {false, true}) {
        const fs::path made = m_dir.Path() / "made";
        const fs::path link = made / "deeper" / "COM1";
        Spawn({"--link", link.string()});
        ASSERT_FALSE(out->LineWith("zarq-sim ready: ").empty()) << err->Rest();
        ASSERT_TRUE(fs::is_symlink(link));
        if (foreignEntry)
            fs::create_symlink("/dev/null", made / "deeper" / "COM2");
        ASSERT_EQ(kill(m_child->Pid(), SIGTERM), 0);
        const int status = Reap();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_EQ(fs::exists(made), foreignEntry);
        EXPECT_TRUE(fs::exists(m_dir.Path())); // there before it
        // The second pass needs the folders absent again, or the program would not be the one that
        // made them.
        fs::remove_all(made);
    }
}

TEST_F(ZarqSimProgram, VersionIsTheProjectVersionWithTheLicence) {
    Spawn({"--version"});
    // Output is read to its end before Reap: a child blocked on a full pipe would never exit, and
    // waiting for it first would hang.
    const std::string text = out->Rest();
    EXPECT_TRUE(text.starts_with(std::string("zarq-sim ") + ORVANTIS_VERSION + "\nCopyright"))
        << text;
    for (const char* part : {"ABSOLUTELY NO WARRANTY", "GPL-3.0-or-later", "https://orvantis.org\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    const int status = Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The block written at 9600 takes effect only with the signal, and the same link must still lead
// to the device afterwards.
TEST_F(ZarqSimProgram, Sigusr1PowerCyclesIntoTheWrittenRate) {
    Spawn({"--link", m_link.string()});
    ASSERT_FALSE(out->LineWith("zarq-sim ready: ").empty()) << err->Rest();
    ASSERT_EQ(OpenPort(m_link.c_str(), 9600), 1);
    UnifiedSettings settings;
    settings.baudCode = 0xEE; // 38400
    settings.deviceId = 2;
    ASSERT_TRUE(WriteConfig(EncodeUnifiedBlock(settings)));
    ASSERT_EQ(kill(m_child->Pid(), SIGUSR1), 0);
    // kill returns before the child has acted on the signal. This line confirms that the new rate
    // is active before the port is opened at 38400.
    EXPECT_FALSE(out->LineWith("power cycled: 38400 bit/s, ID 2").empty());
    ASSERT_EQ(OpenPort(m_link.c_str(), 38400), 1);
    EXPECT_TRUE(Probe());
    ClosePort();
    ASSERT_EQ(kill(m_child->Pid(), SIGINT), 0);
    const int status = Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The frame behind the six zero bytes is whole, as its last byte is the sum of the five before it
// (F0 + 00 + 06 + 01 + 00 = F7). Probe must still not take it for an identification.
TEST_F(ZarqSimProgram, FaultFlagsGarbleTheReplies) {
    Spawn({"--link", m_link.string(), "--stale-ack", "--zeros"});
    ASSERT_FALSE(out->LineWith("zarq-sim ready: ").empty()) << err->Rest();
    ASSERT_EQ(OpenPort(m_link.c_str(), 9600), 1);
    EXPECT_FALSE(Probe());
    EXPECT_FALSE(out->LineWith("-> 00 00 00 00 00 00 F0 00 06 01 00 F7").empty());
    ClosePort();
}

// The bytes come as typed, in pairs of hex digits with blanks anywhere.
TEST_F(ZarqSimProgram, EchoAndInjectionFlags) {
    // The blank splits a byte: the digits pair up as F0 01 06 05 00 FC, which is the short reply
    // expected below.
    Spawn({"--link", m_link.string(), "--echo", "0", "--inject-after-purge", "F00106050 0FC"});
    ASSERT_FALSE(out->LineWith("zarq-sim ready: ").empty()) << err->Rest();
    ASSERT_EQ(OpenPort(m_link.c_str(), 9600), 1); // purges its port
    // Takes the injected bytes off the line first, so that the next read starts with the echo.
    EXPECT_EQ(ReadUpTo(g_hPort.Fd(), 6, kWaitLimit), ShortReply(1, CMD_VOLUME_UP));
    const Bytes probe(kProbeRequest.begin(), kProbeRequest.end());
    ASSERT_TRUE(WriteAll(g_hPort.Fd(), probe)); // the link's write would take the echo off
    Bytes expected = probe;
    expected.insert(expected.end(), kProbeReply.begin(), kProbeReply.end());
    EXPECT_EQ(ReadUpTo(g_hPort.Fd(), expected.size(), kWaitLimit), expected);
    // Listed in the order they are logged, because a line skipped while searching for a later one
    // is lost.
    for (const char* line : {"purge seen", "-> F0 01 06 05 00 FC (after a purge)", "echoed F5",
                             "-> F0 00 06 00 10 06"})
        EXPECT_FALSE(out->LineWith(line).empty()) << line;
    ClosePort();
}

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    // Only a part, so the cases do not pin the full wording. The common "zarq-sim: " prefix is
    // checked separately.
    const char* says; // part of the message
};

void PrintTo(const BadArguments& row, std::ostream* os) {
    *os << row.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ZarqSimProgram.
class ZarqSimRejects : public ZarqSimProgram, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(ZarqSimRejects, WithAMessageAndNoLink) {
    // A valid --link comes first, so a program that made its link before checking the remaining
    // arguments would be caught by the last check.
    std::vector<std::string> args{"--link", m_link.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Spawn(args);
    const std::string message = err->Rest();
    const int status = Reap();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("zarq-sim: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_link)));
}

// Junk and range errors have different messages: '96OO' holds two letters O and is no number,
// while the 23-digit rate is a number outside the table. "F0 0" has three digits, so one byte is
// incomplete; a lone blank is well formed but gives zero bytes.
const BadArguments kBadArguments[] = {
    {"RateNotInTheTable", {"--rate", "1200"}, "--rate must be one of"},
    {"RateJunk", {"--rate", "96OO"}, "--rate needs a decimal number, not '96OO'"},
    {"RateHuge", {"--rate", "99999999999999999999999"}, "--rate must be one of"},
    {"IdTooLarge", {"--id", "256"}, "--id must be 0 to 255, not 256"},
    {"IdNegative", {"--id", "-1"}, "--id must be 0 to 255, not -1"},
    {"IdWithBlank", {"--id", " 5"}, "--id needs a decimal number"},
    {"StrayMissingValue", {"--stray"}, "--stray needs a value"},
    {"DelayEmpty", {"--delay", ""}, "--delay needs a decimal number"},
    {"EchoInUnits", {"--echo", "16ms"}, "--echo needs a decimal number, not '16ms'"},
    {"EchoNegative", {"--echo", "-1"}, "--echo must be 0 to 60000"},
    {"InjectOddDigits", {"--inject-after-purge", "F0 0"}, "two hex digits a byte, not 'F0 0'"},
    {"InjectJunk", {"--inject-after-purge", "F0 0x"}, "needs hex bytes such as"},
    {"InjectNothing", {"--inject-after-purge", " "}, "takes 1 to 4096 bytes, not 0"},
    {"InjectMissingValue", {"--inject-after-purge"}, "--inject-after-purge needs a value"},
    {"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, ZarqSimRejects, ::testing::ValuesIn(kBadArguments),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ZarqSimProgram, HelpExplainsTheOptions) {
    Spawn({"--help"});
    const std::string text = out->Rest();
    const int status = Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* option :
         {"--link", "--rate", "--id", "--silent", "--stale-ack", "--zeros", "--hang-up",
          "--echo MS", "--inject-after-purge HEX", "USR1", "--version"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
