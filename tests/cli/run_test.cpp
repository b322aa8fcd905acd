// zarqctl run: the commands of a file on one open port, one result a line; a bad line runs
// nothing; a failure stops the run, or not with --keep-going, and its status is the run's.
// Also config write --id and --backup, which a commissioning run uses.

#include "zarqctl_fixture.h"

#include "profile/config_profile.h"
#include "protocol/commands.h"
#include "protocol/device_commands.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

Bytes PlainCommand(uint8_t address, uint8_t code, Bytes data = {}) {
    return BuildPlainFrame(address, code, data);
}

Bytes ModbusCommand(uint8_t address, uint8_t code) {
    const ModbusFrame frame = BuildWriteRegisterFrame(address, code, 0);
    return Bytes(frame.begin(), frame.end());
}

class RunTest : public ZarqctlTest {
protected:
    std::string WriteFile(const std::string& name, const std::string& text) {
        const fs::path path = m_ports.Dir() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // A configuration file of `block`.
    std::string ProfileOf(const std::string& name, const ConfigBlock& block) {
        return WriteFile(name, ConfigProfileText(block));
    }

    std::vector<Bytes> Received(const ZarqDevice& device) {
        std::vector<Bytes> frames;
        for (const ReceivedFrame& frame : device.Frames())
            frames.push_back(frame.bytes);
        return frames;
    }
};

const ConfigBlock kFactory{{0x39, 0xB8, 0x01, 0x80}};

// Every command of the grammar, comments, blank lines and per-line options: one port
// opened once (one probe), the frames in the order of the lines, one result a line.
TEST_F(RunTest, EveryCommandRunsInOrderOnOnePort) {
    ZarqDevice& device = m_ports.Add(1);
    const std::string site = ProfileOf("site.json", kFactory);
    std::string run = "# every command of a run\n\n";
    for (const DeviceCommand& command : kDeviceCommands) {
        run += command.name;
        if (command.payload == CommandPayload::SegmentList)
            run += " 3 5";
        else if (command.payload == CommandPayload::FirstNumber)
            run += " 7";
        run += "   # " + std::string(command.name) + "\n";
    }
    run += "--modbus pause\n--address 0 --modbus stop\nwait 20\n";
    run += "config write '" + site + "' --id 7\nconfig read\r\n";
    const ChildResult result = Zarqctl({"--port", "COM1", "run", WriteFile("all.run", run)});
    ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err, "");

    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), kDeviceCommands.size() + 5) << result.out;
    EXPECT_EQ(lines[0], "3: play 3 5: TX F0 01 07 04 03 05 04; RX F0 01 06 04 00 FB");
    EXPECT_EQ(lines[kDeviceCommands.size() + 2], "20: wait 20: waited 20 ms");
    EXPECT_EQ(lines.back().rfind("22: config read: {\"form\":\"unified\",\"baud\":9600,"
                                 "\"device_id\":7,",
                                 0),
              0u)
        << lines.back();

    std::vector<Bytes> expected{PlainCommand(0, CMD_PROBE)};
    for (const DeviceCommand& command : kDeviceCommands) {
        if (command.payload == CommandPayload::SegmentList)
            expected.push_back(PlainCommand(1, command.code, {3, 5}));
        else if (command.payload == CommandPayload::FirstNumber)
            expected.push_back(PlainCommand(1, command.code, {7}));
        else
            expected.push_back(PlainCommand(1, command.code));
    }
    expected.push_back(ModbusCommand(1, CMD_PAUSE));
    expected.push_back(ModbusCommand(0, CMD_STOP));
    const ConfigBlock seven = WithDeviceId(kFactory, 7);
    expected.push_back(
        PlainCommand(0, CMD_WRITE_CONFIG, Bytes(seven.bytes.begin(), seven.bytes.end())));
    expected.push_back(PlainCommand(0, CMD_READ_CONFIG)); // the read-back
    expected.push_back(PlainCommand(0, CMD_READ_CONFIG));
    // The echo test of a Modbus write and of a play that its reply could equal comes first.
    std::vector<Bytes> received = Received(device);
    std::erase_if(received, [&](const Bytes& frame) {
        return std::ranges::find(expected, frame) == expected.end();
    });
    EXPECT_EQ(received, expected);
    EXPECT_EQ(device.StoredConfig(), seven);
}

TEST_F(RunTest, JsonGivesOneObjectALine) {
    m_ports.Add(1);
    const ChildResult result = Zarqctl({"--port", "COM1", "--rate", "9600", "--json", "run", "-"},
                                       "pause\nwait 0\nconfig read\n");
    ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    const nlohmann::json pause = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(pause.at("line"), 1);
    EXPECT_EQ(pause.at("command"), "pause");
    EXPECT_EQ(pause.at("request"), "F0 01 05 09 FF");
    EXPECT_EQ(pause.at("reply"), "F0 01 06 09 00 00");
    EXPECT_EQ(pause.at("status"), 0);
    EXPECT_EQ(nlohmann::json::parse(lines[1]).at("waited_ms"), 0);
    // The configuration as config read prints it, which config write takes.
    const nlohmann::json read = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(read.at("config").at("form"), "unified");
    ProfileError error;
    EXPECT_TRUE(ConfigFromProfileBytes(read.at("config").dump(), error)) << error.reason;
}

struct BadLineCase {
    const char* name;
    std::string line; // the third line of the file
    std::string message;
};

void PrintTo(const BadLineCase& row, std::ostream* os) {
    *os << row.name;
}

class BadLine : public RunTest, public ::testing::WithParamInterface<BadLineCase> {};

// A bad line anywhere is told with its number, and nothing runs: not even the port opens.
TEST_P(BadLine, RunsNothing) {
    ZarqDevice& device = m_ports.Add(1);
    // Files are named as on the command line: relative to the working folder.
    const std::string dir = m_ports.Dir().string() + "/";
    const auto inDir = [&dir](std::string text) {
        for (std::size_t at = text.find("DIR/"); at != std::string::npos; at = text.find("DIR/"))
            text.replace(at, 4, dir);
        return text;
    };
    ProfileOf("site.json", kFactory);
    WriteFile("bad.json", "{\"form\": \"unified\"}");
    const std::string file = WriteFile("site.run", "pause\n# the third line is wrong\n" +
                                                       inDir(GetParam().line) + "\nstop\n");
    const ChildResult result = Zarqctl({"--port", "COM1", "run", file});
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
    EXPECT_EQ(result.err, "zarqctl: " + file + ":3: " + inDir(GetParam().message) + "\n");
    EXPECT_TRUE(device.Frames().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadLine,
    ::testing::Values(
        BadLineCase{"UnknownCommand", "paly 3", "unknown command 'paly' (did you mean 'play'?)"},
        BadLineCase{"BadSegment", "play 300",
                    "N: must be a segment number from 1 to 128, not '300' (see --help)"},
        BadLineCase{"AnotherPort", "--port COM2 pause",
                    "--port has no place in a run file: give it to run itself"},
        BadLineCase{"AnotherRun", "run other.run", "'run' has no place in a run file"},
        BadLineCase{"UnclosedQuote", "config write 'DIR/site.json", "a quote (') is left open"},
        BadLineCase{"StandardInput", "config write -",
                    "a run file reads no standard input: name the configuration file"},
        BadLineCase{"LongWait", "wait 3600001",
                    "MS: must be a whole number of milliseconds from 0 to 3600000, not "
                    "'3600001' (see --help)"},
        BadLineCase{"RefusedFile", "config write DIR/bad.json",
                    "DIR/bad.json: missing field \"baud\"; nothing written"}),
    [](const auto& row) { return std::string(row.param.name); });

// The unit answers at ID 1; line 3 asks ID 9, which no unit answers.
TEST_F(RunTest, FailureMidwayStopsTheRunWithItsStatus) {
    ZarqDevice& device = m_ports.Add(1);
    const std::string run = "pause\nstop\n--address 9 pause\nnext\n";
    const ChildResult result = Zarqctl({"--port", "COM1", "--rate", "9600", "run", "-"}, run);
    EXPECT_EQ(result.exitStatus, 4) << ::testing::PrintToString(result);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[2].rfind("3: --address 9 pause: TX F0 09 05 09 07; failed: no valid reply to "
                             "pause",
                             0),
              0u)
        << lines[2];
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
    EXPECT_EQ(result.err.rfind("zarqctl: standard input:3: no valid reply to pause", 0), 0u)
        << result.err;
    // "next" was never sent.
    EXPECT_EQ(std::ranges::count(Received(device), PlainCommand(1, CMD_NEXT)), 0);
}

// With --keep-going every line runs; the run's status is the first failure's, not the last.
TEST_F(RunTest, KeepGoingRunsEveryLineWithTheFirstFailuresStatus) {
    ZarqOptions options;
    options.faults.forgetWrites = true;
    ZarqDevice& device = m_ports.Add(1, options);
    const std::string site = ProfileOf("site.json", WithDeviceId(kFactory, 5));
    const std::string run = "config write " + site + "\n--address 9 pause\nnext\n";
    const ChildResult result =
        Zarqctl({"--port", "COM1", "--rate", "9600", "run", "--keep-going", "-"}, run);
    EXPECT_EQ(result.exitStatus, 5) << ::testing::PrintToString(result);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_NE(lines[0].find("failed: the read-back differs from what was written: device_id: "
                            "wrote 5, read 1"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("failed: no valid reply to pause"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("3: next: TX F0 01 05 07 FD; RX F0 01 06 07 ", 0), 0u) << lines[2];
    EXPECT_EQ(Lines(result.err).size(), 2u) << result.err;
    EXPECT_EQ(std::ranges::count(Received(device), PlainCommand(1, CMD_NEXT)), 1);
}

TEST_F(RunTest, EmptyRunOpensNoPort) {
    const ChildResult result = Zarqctl({"--port", "COM1", "run", "-"}, "# nothing yet\n\n");
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, "");
}

// --backup keeps the unit's block, named by the time and its ID, before the write; --id
// writes the file's configuration with another ID.
TEST_F(RunTest, WriteKeepsTheUnitsBlockAndTakesAnotherId) {
    const ConfigBlock before = WithDeviceId(kFactory, 3);
    ZarqOptions options;
    options.storedConfig = before;
    options.deviceId = 3;
    ZarqDevice& device = m_ports.Add(1, options);
    const fs::path backups = m_ports.Dir() / "backups";
    fs::create_directory(backups);
    const std::string site = ProfileOf("site.json", kFactory);
    for (int round = 0; round < 2; ++round) {
        const ChildResult result = Zarqctl({"--port", "COM1", "--json", "config", "write", site,
                                            "--id", "12", "--backup", backups.string()});
        ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
        const std::string kept = nlohmann::json::parse(result.out).at("backup");
        EXPECT_EQ(fs::path(kept).parent_path(), backups);
        EXPECT_EQ(fs::path(kept).filename().string().rfind("zarq-", 0), 0u) << kept;
        ProfileError error;
        const std::optional<ConfigProfile> profile = LoadConfigProfile(kept, error);
        ASSERT_TRUE(profile) << error.reason;
        // The first keeps the unit's own block; the second, in the same or the next second,
        // the one the first wrote, in a file of its own.
        EXPECT_EQ(profile->block, round == 0 ? before : WithDeviceId(kFactory, 12));
        EXPECT_NE(kept.find(round == 0 ? "-id3" : "-id12"), std::string::npos) << kept;
    }
    EXPECT_EQ(device.StoredConfig(), WithDeviceId(kFactory, 12));
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator()), 2);

    // A folder that is not there is refused before the port opens.
    const std::size_t frames = device.Frames().size();
    const ChildResult missing =
        Zarqctl({"--port", "COM1", "config", "write", site, "--backup", "/nonexistent/dir"});
    EXPECT_EQ(missing.exitStatus, 1) << ::testing::PrintToString(missing);
    EXPECT_EQ(missing.err, "zarqctl: --backup /nonexistent/dir: no such folder\n");
    EXPECT_EQ(device.Frames().size(), frames);
}

// config read --backup prints the configuration as ever and keeps it in the folder too.
TEST_F(RunTest, ReadKeepsWhatItReads) {
    const ConfigBlock stored = WithDeviceId(kFactory, 4);
    ZarqOptions options;
    options.storedConfig = stored;
    m_ports.Add(1, options);
    const ChildResult result =
        Zarqctl({"--port", "COM1", "config", "read", "--backup", m_ports.Dir().string()});
    ASSERT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, ConfigProfileText(stored));
    const std::string note = "zarqctl: note: the configuration is kept in ";
    ASSERT_EQ(result.err.rfind(note, 0), 0u) << result.err;
    const std::string kept = result.err.substr(note.size(), result.err.size() - note.size() - 1);
    EXPECT_NE(kept.find("-id4.json"), std::string::npos) << kept;
    ProfileError error;
    const std::optional<ConfigProfile> profile = LoadConfigProfile(kept, error);
    ASSERT_TRUE(profile) << error.reason;
    EXPECT_EQ(profile->block, stored);
}

// With a unit that does not answer the read, nothing is written.
TEST_F(RunTest, BackupThatCannotBeReadWritesNothing) {
    ZarqOptions options;
    options.faults.silent = true;
    ZarqDevice& device = m_ports.Add(1, options);
    const std::string site = ProfileOf("site.json", kFactory);
    const ChildResult result = Zarqctl({"--port", "COM1", "--rate", "9600", "config", "write", site,
                                        "--backup", m_ports.Dir().string()});
    EXPECT_EQ(result.exitStatus, 4) << ::testing::PrintToString(result);
    EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
    EXPECT_EQ(Received(device), std::vector<Bytes>{PlainCommand(0, CMD_READ_CONFIG)});
}

} // namespace
