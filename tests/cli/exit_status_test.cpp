// zarqctl's exit statuses, each brought about for real: by the simulator's fault switches, a
// port held elsewhere, a link that points nowhere, or a wrong command line.

#include "zarqctl_fixture.h"

#include "link/serial_port.h"
#include "profile/config_json.h"

#include <fcntl.h>
#include <sys/file.h>

namespace {

// One row: a simulator with the given faults, one command line, and all three things a script can
// see of the result, namely the exit status, the error line and standard output.
struct DeviceFault {
    const char* name;
    FaultSwitches faults;
    std::vector<std::string> args; // after --port COM1
    int exitStatus;
    std::string message; // a part of the error line, or all of it with its line end
    std::string out;     // what standard output shows
};

// Names the row in GoogleTest's output in place of a dump of its bytes.
void PrintTo(const DeviceFault& row, std::ostream* os) {
    *os << row.name;
}

// Starts from the default switches and sets the one that the member pointer selects, so each
// constant below differs from a working unit in a single fault. A fault that needs a number, such
// as truncateTo, is written out in its row instead.
FaultSwitches With(bool FaultSwitches::*fault) {
    FaultSwitches faults;
    faults.*fault = true;
    return faults;
}

// A silent unit fails at whichever step first needs an answer: the scan when no rate is given, the
// command itself when one is.
const FaultSwitches kSilent = With(&FaultSwitches::silent);
const FaultSwitches kCorrupt = With(&FaultSwitches::corruptChecksum);
const FaultSwitches kHangUp = With(&FaultSwitches::hangUp);
// This unit answers a write but keeps its old block, so only the read-back can tell that nothing
// was stored.
const FaultSwitches kForgetful = With(&FaultSwitches::forgetWrites);

// Unified, 19200 bit/s, ID 7: another block than the simulator's own.
std::string OtherConfig() {
    // Only rate and ID are set, and the row for the forgetful unit relies on that: its message
    // lists exactly these two differences, 19200 against 9600 and 7 against 1. Another setting
    // that differed from the simulator's default would lengthen the list.
    UnifiedSettings settings;
    settings.baudCode = 0xDC;
    settings.deviceId = 7;
    return ConfigToJson(EncodeUnifiedBlock(settings)).dump();
}

// Runs one faulty unit per row, always on COM1 because some of the expected messages name that
// port.
class FaultyDevice : public ZarqctlTest, public ::testing::WithParamInterface<DeviceFault> {};

// `message` is a part of the error line, or all of it when it ends the line.
TEST_P(FaultyDevice, EndsWithItsExitStatusAndOneErrorLine) {
    const DeviceFault& c = GetParam();
    ZarqOptions options;
    options.faults = c.faults;
    m_ports.Add(1, options);
    // The port comes first and the row's words follow, so a row can add options of its own before
    // its command.
    std::vector<std::string> args{"--port", "COM1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Every row gets the configuration on standard input, but only those with \"config write -\"
    // have a use for it.
    const ChildResult result = Zarqctl(args, OtherConfig());
    EXPECT_EQ(result.exitStatus, c.exitStatus) << ::testing::PrintToString(result);
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
    // A message with its line end has to match the whole error output, hints included; without one
    // it may stand anywhere in the line. The rows that test the advice on --rate and --address
    // therefore end in a line end.
    if (c.message.ends_with('\n'))
        EXPECT_EQ(result.err, c.message);
    else
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Compared in full even where it is empty, so a command line that fails in the scan must not
    // show a TX line.
    EXPECT_EQ(result.out, c.out);
}

// Status 3 means that no unit answered the probe, 4 that a valid reply was missing or the line was
// lost, 5 that the read-back differed. With a silent unit, pause without --rate ends in 3 before
// it is sent; with --rate 9600 it is sent and ends in 4. The last byte of a plain frame is the low
// byte of the sum before it: F0 + 01 + 05 + 09 = FF, and with address 05 it is 103, so 03. The
// corrupt reply should end in 00 but ends in FF.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyDevice,
    ::testing::Values(
        DeviceFault{"SilentDeviceFailsTheScan",
                    kSilent,
                    {"pause"},
                    3,
                    "no device answered the probe on COM1 at 9600, 4800, 14400, 19200, 38400, "
                    "57600, 115200 bit/s",
                    ""},
        DeviceFault{"SilentDeviceFailsTheScanCommand",
                    kSilent,
                    {"--rate", "9600", "scan"},
                    3,
                    "no device answered the probe on COM1 at 9600 bit/s",
                    ""},
        DeviceFault{"SilentDeviceGivesNoReply",
                    kSilent,
                    {"--rate", "9600", "pause"},
                    4,
                    "no valid reply to pause",
                    "TX F0 01 05 09 FF\n"},
        DeviceFault{"WrongSumIsNoReply",
                    kCorrupt,
                    {"--rate", "9600", "pause"},
                    4,
                    "F0 01 06 09 00 FF is not the reply to this request",
                    "TX F0 01 05 09 FF\nRX F0 01 06 09 00 FF (not a valid reply: sum wrong)\n"},
        // What came is shown, marked as no reply.
        DeviceFault{"FragmentIsMarked",
                    FaultSwitches{.truncateTo = 5},
                    {"--rate", "9600", "pause"},
                    4,
                    "F0 01 06 09 00 is not the reply to this request",
                    "TX F0 01 05 09 FF\nRX F0 01 06 09 00 (not a valid reply: short: 5 of 6 "
                    "bytes)\n"},
        DeviceFault{"WrongCrcIsNoReply",
                    kCorrupt,
                    {"--rate", "9600", "--modbus", "pause"},
                    4,
                    "no valid reply to pause",
                    "TX 01 06 00 09 00 00 59 C8\n"},
        DeviceFault{"SilentDeviceFailsTheRead",
                    kSilent,
                    {"--rate", "9600", "config", "read"},
                    4,
                    "no valid reply to the configuration read",
                    ""},
        DeviceFault{"SilentDeviceFailsTheWrite",
                    kSilent,
                    {"--rate", "9600", "config", "write", "-"},
                    4,
                    "no valid reply to the configuration write",
                    ""},
        DeviceFault{"LostLineDuringACommand",
                    kHangUp,
                    {"--rate", "9600", "pause"},
                    4,
                    "the line was lost",
                    "TX F0 01 05 09 FF\n"},
        DeviceFault{"LostLineDuringTheScan",
                    kHangUp,
                    {"pause"},
                    4,
                    "the line of COM1 was lost during the scan",
                    ""},
        DeviceFault{"ForgetfulDeviceFailsTheReadBack",
                    kForgetful,
                    {"config", "write", "-"},
                    5,
                    "zarqctl: the read-back differs from what was written: baud: wrote 19200, "
                    "read 9600; device_id: wrote 7, read 1\n",
                    ""},
        // A rate or an address that was given may be what is wrong; the message says what to
        // try. The configuration goes to address 0 whatever --address says.
        DeviceFault{"GivenRateGivesNoReply",
                    kSilent,
                    {"--rate", "9600", "--address", "1", "config", "read"},
                    4,
                    "zarqctl: no valid reply to the configuration read (leave out --rate to scan "
                    "for the unit's rate)\n",
                    ""},
        DeviceFault{"GivenAddressGivesNoReply",
                    {},
                    {"--address", "5", "pause"},
                    4,
                    "zarqctl: no valid reply to pause (check the unit's ID with config read)\n",
                    "TX F0 05 05 09 03\n"},
        DeviceFault{"GivenRateAndAddressGiveNoReply",
                    {},
                    {"--rate", "9600", "--address", "0", "stop"},
                    4,
                    "zarqctl: no valid reply to stop (leave out --rate to scan for the unit's "
                    "rate; check the unit's ID with config read)\n",
                    "TX F0 00 05 0A FF\n"},
        // A line lost is no sign of a wrong rate.
        DeviceFault{"GivenRateScanLosesTheLine",
                    kHangUp,
                    {"--rate", "9600", "scan"},
                    4,
                    "zarqctl: the line of COM1 was lost during the probe (hang-up or I/O "
                    "error)\n",
                    ""},
        DeviceFault{"GivenRateFailsTheScanCommand",
                    kSilent,
                    {"--rate", "4800", "scan"},
                    3,
                    "zarqctl: no device answered the probe on COM1 at 4800 bit/s (leave out "
                    "--rate to scan for the unit's rate)\n",
                    ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The counterpart of the read-back row that ends in 5: the same unit and the same file, but
// without the comparison the answered write counts as success.
TEST_F(ZarqctlTest, ForgetfulDevicePassesWithoutTheReadBack) {
    ZarqOptions options;
    options.faults = kForgetful;
    m_ports.Add(1, options);
    // No --port is needed, as the one port there is taken by itself.
    const ChildResult result = Zarqctl({"config", "write", "--no-verify", "-"}, OtherConfig());
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    // The output has to say that the check was left out, since the status alone looks like that of
    // a verified write.
    EXPECT_NE(result.out.find("not read back"), std::string::npos) << result.out;
}

// Another program holds the port: its lock refuses us, as it refuses the port dialog.
TEST_F(ZarqctlTest, PortHeldElsewhereCannotBeOpened) {
    ZarqDevice& device = m_ports.Add(1);
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test process, and
    // O_CLOEXEC keeps the descriptor, and the lock with it, out of the zarqctl child.
    const UniqueFd other(open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    // LOCK_NB makes the call fail at once rather than wait. The lock lasts as long as this
    // descriptor is open, which is until the end of the test.
    ASSERT_TRUE(other && flock(other.Fd(), LOCK_EX | LOCK_NB) == 0);
    // A scan, a given rate and a port named by its path must all meet the lock in the same way,
    // with status 2 for a port that cannot be opened.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--port", "COM1", "pause"},
          std::vector<std::string>{"--port", "COM1", "--rate", "9600", "pause"},
          std::vector<std::string>{"--port", device.SlavePath(), "scan"}}) {
        const ChildResult result = Zarqctl(args);
        EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(result);
        EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
        // The test process holds the lock, so the message has to name this very program.
        EXPECT_NE(result.err.find("busy: held by " + ThisProgram()), std::string::npos)
            << result.err;
    }
    EXPECT_TRUE(device.Frames().empty());
}

TEST_F(ZarqctlTest, LinkThatPointsNowhereCannotBeOpened) {
    // Only the name is made up and nothing is created there, so the link for COM4 dangles.
    const std::string gone = (m_ports.Dir() / "gone").string();
    m_ports.Link(4, gone);
    const ChildResult result = Zarqctl({"--port", "COM4", "pause"});
    EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(result);
    // The whole line is expected, with both the link's own path and the target that does not
    // exist, because either may be what has to be corrected.
    EXPECT_EQ(result.err, "zarqctl: cannot open COM4 (" + m_ports.PathOf(4) +
                              "): invalid link: " + gone + " does not exist\n");
}

// Here args is the complete command line; unlike in DeviceFault, no port is put in front of it.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const UsageCase& row, std::ostream* os) {
    *os << row.name;
}

class Usage : public ZarqctlTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(Usage, IsRefusedInOneLineBeforeTheDeviceHearsAnything) {
    // Many rows name no port, and zarqctl would then take this one. A wrong command line that
    // slipped through would therefore reach the unit and show up in its frames.
    ZarqDevice& device = m_ports.Add(1);
    const ChildResult result = Zarqctl(GetParam().args);
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(device.Frames().empty());
}

// Repeats segment 1, which is valid by itself, so that only the number of segments can be the
// reason for the refusal.
std::vector<std::string> PlayMany(int count) {
    std::vector<std::string> args{"play"};
    for (int n = 0; n < count; ++n)
        args.push_back("1");
    return args;
}

// Limits are tried just outside: address 256, COM30, segments 0 and 129. Segment 129 follows a
// valid 3, so checking the first argument alone would not be enough. RateJunk has two letters O
// where 9600 has zeros, which a parser that stops at the first bad character would read as 96.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Usage,
    ::testing::Values(
        UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"rewind"}},
        UsageCase{"UnknownOption", {"--speed", "2", "pause"}},
        UsageCase{"RateNotInTheTable", {"--rate", "1200", "pause"}},
        UsageCase{"RateJunk", {"--rate", "96OO", "pause"}},
        UsageCase{"RateAndScan", {"--rate", "9600", "--scan", "pause"}},
        UsageCase{"Address256", {"--address", "256", "pause"}},
        UsageCase{"AddressNegative", {"--address", "-1", "pause"}},
        UsageCase{"AddressHex", {"--address", "0x10", "pause"}},
        UsageCase{"PortNotACom", {"--port", "COM30", "pause"}},
        UsageCase{"PortBeyondEveryComName", {"--port", "COM257", "pause"}},
        UsageCase{"PortNoPath", {"--port", "ttyUSB0", "pause"}}, UsageCase{"PlayNothing", {"play"}},
        UsageCase{"PlaySegment0", {"play", "0"}}, UsageCase{"PlaySegment129", {"play", "3", "129"}},
        UsageCase{"PlayJunk", {"play", "3x"}}, UsageCase{"PlayNegative", {"play", "-5"}},
        UsageCase{"Play124Segments", PlayMany(124)},
        UsageCase{"ModbusPlayTwo", {"--modbus", "play", "3", "5"}},
        UsageCase{"LoopTwo", {"loop", "3", "5"}}, UsageCase{"PauseWithArgument", {"pause", "3"}},
        UsageCase{"ConfigAlone", {"config"}}, UsageCase{"ConfigWriteNoFile", {"config", "write"}},
        UsageCase{"ConfigWriteMissingFile", {"config", "write", "/nonexistent.json"}},
        UsageCase{"ConfigWriteDirectory", {"config", "write", "/tmp"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Linux names its ports COM1-COM29, whatever ORVANTIS_PORT_DIR holds besides.
TEST_F(ZarqctlTest, NamesAboveCom29AreRefusedOnLinux) {
    // The port exists and a unit answers behind it, so the refusals below come from the number in
    // its name alone.
    ZarqDevice& device = m_ports.Add(35);
    const ChildResult named = Zarqctl({"--port", "COM35", "pause"});
    EXPECT_EQ(named.exitStatus, 1) << ::testing::PrintToString(named);
    EXPECT_EQ(named.err, "zarqctl: --port: must be COM1 to COM29, a device path, "
                         "rfc2217://HOST:PORT or tcp://HOST:PORT, not 'COM35' (see --help)\n");
    // Without --port the same entry is not offered as the only choice either, and the message does
    // not list it.
    const ChildResult none = Zarqctl({"pause"});
    EXPECT_EQ(none.exitStatus, 1) << ::testing::PrintToString(none);
    EXPECT_EQ(none.err, "zarqctl: no port can be opened; name one with --port\n");
    EXPECT_TRUE(device.Frames().empty());
}

// The expected text is the entire error output with its line end, so a suggestion too many fails
// as well.
struct MistypedCase {
    std::vector<std::string> args;
    std::string err;
};

// The word that names no command is named, with the command that was likely meant.
TEST_F(ZarqctlTest, MistypedCommandIsNamed) {
    // Options before the command must not confuse the search for the wrong word. In the last row
    // --log takes \"play\" as its value, which leaves x as the command. A word of \"config\" is
    // reported together with it, and rewind, which is close to no command, gets the hint at
    // --help.
    const MistypedCase cases[] = {
        {{"paly", "3"}, "zarqctl: unknown command 'paly' (did you mean 'play'?)\n"},
        {{"--port", "COM1", "--rate", "9600", "pasue"},
         "zarqctl: unknown command 'pasue' (did you mean 'pause'?)\n"},
        {{"--port=COM1", "--json", "stpo"},
         "zarqctl: unknown command 'stpo' (did you mean 'stop'?)\n"},
        {{"config", "raed"},
         "zarqctl: unknown command 'config raed' (did you mean 'config read'?)\n"},
        {{"rewind"}, "zarqctl: unknown command 'rewind' (see --help)\n"},
        {{"--log", "play", "x"}, "zarqctl: unknown command 'x' (see --help)\n"},
    };
    // Gives the rows without --port a unit they could reach, so the empty frame list at the end
    // means something.
    ZarqDevice& device = m_ports.Add(1);
    for (const MistypedCase& c : cases) {
        const ChildResult result = Zarqctl(c.args);
        EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(device.Frames().empty());
}

// Output that never arrived is no success for the script that asked for it.
TEST_F(ZarqctlTest, OutputThatCannotBeWrittenFails) {
    m_ports.Add(1);
    // The shell is there for the redirection: on Linux every write to /dev/full fails with \"No
    // space left on device\". With exec, zarqctl replaces the shell, so status and error text are
    // its own.
    const ChildResult result =
        RunChild("/bin/sh", {"-c", std::string("exec ") + ZARQCTL_PATH + " ports > /dev/full"});
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err, "zarqctl: cannot write standard output: No space left on device\n");
}

TEST_F(ZarqctlTest, WithoutPortTheOnlyOneIsTaken) {
    m_ports.Add(3);
    // With COM3 as the only port the command runs as if it had been named.
    const ChildResult one = Zarqctl({"--rate", "9600", "pause"});
    EXPECT_EQ(one.exitStatus, 0) << ::testing::PrintToString(one);

    // A second port makes the choice ambiguous. Nothing is guessed then: the same command ends in
    // 1 and lists both names.
    m_ports.Add(5);
    const ChildResult two = Zarqctl({"pause"});
    EXPECT_EQ(two.exitStatus, 1) << ::testing::PrintToString(two);
    EXPECT_EQ(two.err, "zarqctl: several ports can be opened: COM3 COM5; name one with --port\n");
}

TEST_F(ZarqctlTest, WithoutPortAndNoneToOpenTheReasonsAreListed) {
    const ChildResult none = Zarqctl({"pause"});
    EXPECT_EQ(none.exitStatus, 1) << ::testing::PrintToString(none);
    // With no port at all there is no reason to give, so the message goes straight on to the
    // advice.
    EXPECT_EQ(none.err, "zarqctl: no port can be opened; name one with --port\n");

    ZarqDevice& device = m_ports.Add(2);
    // Held locked until the end of the test, so COM2 exists but cannot be opened.
    const UniqueFd other(open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(other && flock(other.Fd(), LOCK_EX | LOCK_NB) == 0);
    const ChildResult busy = Zarqctl({"pause"});
    // Status 1, not the 2 of a port that was named and is busy: here the command line is at fault
    // for naming none. The reason for COM2 is still part of the message.
    EXPECT_EQ(busy.exitStatus, 1) << ::testing::PrintToString(busy);
    EXPECT_EQ(busy.err, "zarqctl: no port can be opened; COM2 busy: held by " + ThisProgram() +
                            "; name one with --port\n");
}

} // namespace
