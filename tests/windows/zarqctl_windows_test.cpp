// What zarqctl.exe does as Windows has it: ports as \\.\COMn, COM10 and above included,
// COM30-COM256 where the system has them (the Wine prefix lists COM35 and COM200), a refused
// rate, file names in Chinese on its command line, and the system's words for an error with
// its number.

#include "tests/cli/zarqctl_fixture.h"

#include <fstream>
#include <string>
#include <nlohmann/json.hpp>

namespace {

TEST_F(ZarqctlTest, PortsAreTheSystemsComDevices) {
    m_ports.Add(1);
    m_ports.Add(12);
    const ChildResult text = Zarqctl({"ports"});
    ASSERT_EQ(text.exitStatus, 0) << ::testing::PrintToString(text);
    // The columns are as wide as COM200 and \\.\COM200.
    EXPECT_EQ(text.out.find("COM1    \\\\.\\COM1    available\n"), 0u) << text.out;
    EXPECT_NE(text.out.find("\nCOM2    \\\\.\\COM2    not present\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nCOM12   \\\\.\\COM12   available\n"), std::string::npos) << text.out;

    const ChildResult json = Zarqctl({"--json", "ports"});
    ASSERT_EQ(json.exitStatus, 0) << ::testing::PrintToString(json);
    const nlohmann::json ports = nlohmann::json::parse(json.out)["ports"];
    ASSERT_EQ(ports.size(), 31u); // COM1-COM29, COM35, COM200
    EXPECT_EQ(ports[11], nlohmann::json({{"port", "COM12"},
                                         {"device", "\\\\.\\COM12"},
                                         {"target", nullptr},
                                         {"product", nullptr},
                                         {"state", "available"},
                                         {"reason", "available"},
                                         {"holder", nullptr}}));
}

TEST_F(ZarqctlTest, PortAboveNineOpensByItsDevicePath) {
    ZarqDevice& device = m_ports.Add(12);
    const ChildResult result = Zarqctl({"--port", "COM12", "--rate", "9600", "pause"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, "TX F0 01 05 09 FF\nRX F0 01 06 09 00 00\n");
    EXPECT_EQ(FramesOf(device, 1).size(), 1u);
}

// The ports the system lists above COM29 follow COM1-COM29, and open like them.
TEST_F(ZarqctlTest, PortsAboveCom29AreThoseTheSystemLists) {
    ZarqDevice& com35 = m_ports.Add(35);
    ZarqOptions fast;
    fast.rate = 19200;
    m_ports.Add(200, fast);
    const ChildResult text = Zarqctl({"ports"});
    ASSERT_EQ(text.exitStatus, 0) << ::testing::PrintToString(text);
    EXPECT_TRUE(text.out.ends_with("\nCOM29   \\\\.\\COM29   not present\n"
                                   "COM35   \\\\.\\COM35   available\n"
                                   "COM200  \\\\.\\COM200  available\n"))
        << text.out;

    const ChildResult pause = Zarqctl({"--port", "COM35", "--rate", "9600", "pause"});
    EXPECT_EQ(pause.exitStatus, 0) << ::testing::PrintToString(pause);
    EXPECT_EQ(pause.out, "TX F0 01 05 09 FF\nRX F0 01 06 09 00 00\n");
    EXPECT_EQ(FramesOf(com35, 1).size(), 1u);
    const ChildResult scan = Zarqctl({"--port", "com200", "scan"});
    EXPECT_EQ(scan.exitStatus, 0) << ::testing::PrintToString(scan);
    EXPECT_EQ(scan.out, "COM200 19200\n");
    // By its device path too, which names itself.
    const ChildResult path = Zarqctl({"--port", "\\\\.\\COM35", "--rate", "9600", "scan"});
    EXPECT_EQ(path.exitStatus, 0) << ::testing::PrintToString(path);
    EXPECT_EQ(path.out, "\\\\.\\COM35 9600\n");
}

TEST_F(ZarqctlTest, WithoutPortTheSystemsHighPortsAreFound) {
    m_ports.Add(200);
    const ChildResult one = Zarqctl({"--rate", "9600", "scan"});
    EXPECT_EQ(one.exitStatus, 0) << ::testing::PrintToString(one);
    EXPECT_EQ(one.out, "COM200 9600\n");
    m_ports.Add(3);
    m_ports.Add(35);
    const ChildResult three = Zarqctl({"scan"});
    EXPECT_EQ(three.exitStatus, 1) << ::testing::PrintToString(three);
    EXPECT_EQ(three.err, "zarqctl: several ports can be opened: COM3 COM35 COM200; name one with "
                         "--port\n");
}

// Every name Windows gives a port is taken, and a refusal names them.
TEST_F(ZarqctlTest, ComNamesGoUpToCom256) {
    const ChildResult missing = Zarqctl({"--port", "COM256", "--rate", "9600", "pause"});
    EXPECT_EQ(missing.exitStatus, 2) << ::testing::PrintToString(missing);
    EXPECT_EQ(missing.err, "zarqctl: cannot open COM256 (\\\\.\\COM256): not present\n");
    const ChildResult beyond = Zarqctl({"--port", "COM257", "pause"});
    EXPECT_EQ(beyond.exitStatus, 1) << ::testing::PrintToString(beyond);
    EXPECT_EQ(beyond.err, "zarqctl: --port: must be COM1 to COM256, a device path, "
                          "rfc2217://HOST:PORT or tcp://HOST:PORT, not 'COM257' (see --help)\n");
    const ChildResult help = Zarqctl({"--help"});
    EXPECT_NE(help.out.find("COM1-COM256, a device path"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("list COM1-COM29 and the system's other COM ports with their devices"),
              std::string::npos)
        << help.out;
}

TEST_F(ZarqctlTest, RateThePortRefusesIsTheLinuxMessage) {
    m_ports.Add(3);
    // Wine cannot set 14400 bit/s on a pseudo-terminal: a port that refuses a rate.
    const ChildResult result = Zarqctl({"--port", "COM3", "--rate", "14400", "pause"});
    EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err, "zarqctl: cannot open COM3 (\\\\.\\COM3): the line settings were "
                          "refused (is it a serial port?)\n");
}

// Windows hands main() its arguments in the ANSI code page; the name must come through whole.
TEST_F(ZarqctlTest, LogUnderAChineseNameIsWrittenThere) {
    m_ports.Add(1);
    const std::filesystem::path file = m_ports.Dir() / "通信记录.log";
    const ChildResult result =
        Zarqctl({"--log", file.string(), "--port", "COM1", "--rate", "9600", "pause"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    std::ifstream log(file);
    std::string first;
    EXPECT_TRUE(std::getline(log, first)) << file;
    EXPECT_NE(first.find("COM1"), std::string::npos) << first;
}

// In the user's display language, with the error's number: 3, the path is not there.
TEST_F(ZarqctlTest, LogInAMissingFolderIsRefusedInTheSystemsWordsWithTheNumber) {
    ZarqDevice& device = m_ports.Add(1);
    const std::string file = (m_ports.Dir() / "no-such-folder" / "traffic.log").string();
    const ChildResult result = Zarqctl({"--log", file, "--port", "COM1", "pause"});
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    const std::string head = "zarqctl: cannot open the log file '" + file + "': ";
    EXPECT_TRUE(result.err.starts_with(head) && result.err.ends_with(" (3)\n") &&
                result.err.size() > head.size() + 5)
        << result.err;
    EXPECT_TRUE(device.Frames().empty());
}

} // namespace
