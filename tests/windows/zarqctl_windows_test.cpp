// What zarqctl.exe does as Windows has it: ports as \\.\COMn, COM10 and above included, a
// refused rate, file names in Chinese on its command line, and the system's words for an
// error with its number.

#include "tests/cli/zarqctl_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

TEST_F(ZarqctlTest, PortsAreTheSystemsComDevices) {
    m_ports.Add(1);
    m_ports.Add(12);
    const ChildResult text = Zarqctl({"ports"});
    ASSERT_EQ(text.exitStatus, 0) << ::testing::PrintToString(text);
    EXPECT_EQ(text.out.find("COM1   \\\\.\\COM1   available\n"), 0u) << text.out;
    EXPECT_NE(text.out.find("\nCOM2   \\\\.\\COM2   not present\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nCOM12  \\\\.\\COM12  available\n"), std::string::npos) << text.out;

    const ChildResult json = Zarqctl({"--json", "ports"});
    ASSERT_EQ(json.exitStatus, 0) << ::testing::PrintToString(json);
    const nlohmann::json ports = nlohmann::json::parse(json.out)["ports"];
    ASSERT_EQ(ports.size(), 29u);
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
