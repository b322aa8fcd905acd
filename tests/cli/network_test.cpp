// zarqctl on a serial device server: ser2net on the loopback in front of the simulator.

#include "zarqctl_fixture.h"

#include "tests/support/ser2net_server.h"

#include <fstream>

namespace {

// Runs zarqctl against a simulated unit that sits behind ser2net, once by a name that can pass
// rates on and once by raw TCP, and checks status, output and warnings exactly enough to tell the
// two apart. A test calls Start first and then asks the server for its name, since the server is
// built on the simulator's terminal path and so needs the device running. The last test needs
// neither: its names are refused, or nothing takes the connection.
class ZarqctlNetwork : public ZarqctlTest {
protected:
    // Only the simulator takes the rate. The server is given just the path, so a rate other than
    // its own leaves the two sides apart until a client sets it over the network.
    void Start(int rate) {
        ZarqOptions options;
        options.rate = rate;
        m_device = std::make_unique<ZarqDevice>(options);
        ASSERT_TRUE(m_device->Start());
        m_server = std::make_unique<Ser2NetServer>(m_device->SlavePath());
        ASSERT_TRUE(m_server->Started()) << m_server->Config();
    }

    // Members are destroyed in reverse order, so the server goes before the device whose terminal
    // it was given.
    std::unique_ptr<ZarqDevice> m_device;
    std::unique_ptr<Ser2NetServer> m_server;
};

TEST_F(ZarqctlNetwork, ScansCommandsAndReadsTheConfigurationOverRfc2217) {
    // The server's own rate is 9600, so a unit found at 19200 shows that the scan's rates really
    // reach the line.
    Start(19200);
    const std::string name = m_server->Rfc2217Name();
    ChildResult result = Zarqctl({"--port", name, "scan"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, name + " 19200\n");

    // The last byte of a frame is the low byte of the sum of the others: F0+01+05+09 is FF, while
    // F0+01+06+09+00 is 100, which leaves 00.
    result = Zarqctl({"--port", name, "--rate", "19200", "pause"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, "TX F0 01 05 09 FF\nRX F0 01 06 09 00 00\n");

    result = Zarqctl({"--port", name, "config", "read"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_NE(result.out.find("\"baud\": 19200"), std::string::npos) << result.out;
}

TEST_F(ZarqctlNetwork, RawTcpLeavesTheRateToTheServer) {
    Start(9600); // the server's rate
    const std::string name = m_server->RawName();
    ChildResult result = Zarqctl({"--port", name, "scan"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, name + " rate set by the server\n");

    result = Zarqctl({"--port", name, "--modbus", "pause"});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out.rfind("TX 01 06 00 09", 0), 0u) << result.out;

    result = Zarqctl({"--port", name, "--rate", "9600", "pause"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("--rate has no meaning on a raw TCP port"), std::string::npos);

    // Another rate written over raw TCP: written, with the warning.
    result = Zarqctl({"--port", name, "config", "read"});
    // The text is edited next, so a failed read must end the test here.
    ASSERT_EQ(result.exitStatus, 0);
    std::string config = result.out;
    // The 12 characters are the quoted key, colon, space and four digits. If the text is not
    // found, replace throws std::out_of_range.
    config.replace(config.find("\"baud\": 9600"), 12, "\"baud\": 19200");
    const std::string file = (m_ports.Dir() / "unit.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // zarqctl reads it.
    std::ofstream(file) << config;
    result = Zarqctl({"--port", name, "config", "write", file});
    EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(result);
    EXPECT_NE(result.err.find("warning: the configuration sets 19200 bit/s, but a raw TCP server "
                              "keeps its own rate"),
              std::string::npos)
        << result.err;
}

// An rfc2217:// name on a port that sets no rates: --rate is refused before anything goes
// down the line; the scan says so once and reports no rate; no device found names the network.
TEST_F(ZarqctlNetwork, AServerThatSetsNoRatesIsSaidSoOnce) {
    Start(19200); // the server's line stays at 9600
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(m_server->RawPort());
    const std::string said = "the server at 127.0.0.1:" + std::to_string(m_server->RawPort()) +
                             " does not set rates (no RFC 2217): use tcp:// and set the rate on "
                             "the server";
    ChildResult result = Zarqctl({"--port", name, "--rate", "19200", "pause"});
    EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err, "zarqctl: " + said + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(m_device->FrameCount(), 0u) << "nothing went down the line";

    result = Zarqctl({"--port", name, "--json", "scan"});
    EXPECT_EQ(result.exitStatus, 3) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err.find("zarqctl: warning: " + said + "\n"), 0u) << result.err;
    // The prefix "zarqctl: warning: " has 18 characters, so the first mention starts at 18. A
    // search from 20 can only find a second one.
    EXPECT_EQ(result.err.find(said, 20), std::string::npos) << "said once: " << result.err;
    EXPECT_NE(result.err.find("no device answered the probe on " + name +
                              " at the rate set by the server; over a network, lost or delayed "
                              "packets may be the cause as well"),
              std::string::npos)
        << result.err;
}

// Status 1 is a name refused as written, status 2 a well-formed name whose connection fails. The
// texts ending in a colon leave the system's reason uncompared, as it may differ between machines,
// for instance where IPv6 is off.
TEST_F(ZarqctlTest, NetworkNamesAreCheckedAndAFailedConnectIsNamed) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string error;
    } rows[] = {
        {{"--port", "tcp://::1:4001", "scan"}, 1, "an IPv6 address must be written in brackets"},
        {{"--port", "rfc2217://host:99999", "scan"},
         1,
         "the port must be a number from 1 to 65535"},
        {{"--port", "tcp://127.0.0.1:1", "scan"}, 2, "cannot connect to 127.0.0.1:1: "},
        {{"--port", "rfc2217://[::1]:1", "pause"}, 2, "cannot connect to [::1]:1: "},
    };
    for (const auto& row : rows) {
        const ChildResult result = Zarqctl(row.args);
        EXPECT_EQ(result.exitStatus, row.status) << row.args[1];
        EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(row.error), std::string::npos) << result.err;
    }
}

} // namespace
