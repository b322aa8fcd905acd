// zarqctl against libmodbus, written by others, as the Modbus slave behind COM1.

#include "zarqctl_fixture.h"

#include "protocol/commands.h"
#include "protocol/hex_text.h"
#include "protocol/modbus_rtu.h"
#include "tests/support/modbus_server.h"

#include <nlohmann/json.hpp>

namespace {

class ZarqctlModbusPeer : public ZarqctlTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_port.IsOpen());
        m_ports.Link(1, m_port.ToolPath());
    }

    // The Modbus play command at `address`, without a scan: libmodbus knows no probe.
    ChildResult Play(const std::string& address, const std::string& segment,
                     std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--port",   "COM1",      "--rate", "9600",
                                      "--modbus", "--address", address};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"play", segment});
        return Zarqctl(args);
    }

    static std::string Request(uint8_t address, uint16_t segment) {
        const ModbusFrame frame = BuildWriteRegisterFrame(address, CMD_PLAY, segment);
        return HexLine(Bytes(frame.begin(), frame.end()));
    }

    ModbusServer m_server{1, CMD_SPARE2 + 1};
    ModbusServerPort m_port{m_server};
};

// A broadcast is carried out by every slave and answered by none: sent is done.
TEST_F(ZarqctlModbusPeer, BroadcastIsDoneWhenSent) {
    const ChildResult text = Play("0", "7");
    EXPECT_EQ(text.exitStatus, 0) << ::testing::PrintToString(text);
    EXPECT_EQ(text.out, "TX " + Request(0, 7) +
                            "\nsent to every unit (Modbus broadcast, address 0): no reply "
                            "expected\n");
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(m_server.Register(CMD_PLAY), 7);

    const ChildResult json = Play("0", "9", {"--json"});
    EXPECT_EQ(json.exitStatus, 0) << ::testing::PrintToString(json);
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["request"], Request(0, 9));
    EXPECT_TRUE(object["reply"].is_null());
    EXPECT_EQ(object["broadcast"], true);
    EXPECT_EQ(m_server.Register(CMD_PLAY), 9);
    EXPECT_EQ(m_port.BytesToTool(), 0u);
}

// The same request to the slave's own address gets its echo; to another, nothing.
TEST_F(ZarqctlModbusPeer, AddressedRequestWantsItsEcho) {
    const ChildResult own = Play("1", "3");
    EXPECT_EQ(own.exitStatus, 0) << ::testing::PrintToString(own);
    EXPECT_EQ(own.out, "TX " + Request(1, 3) + "\nRX " + Request(1, 3) + "\n");
    EXPECT_EQ(m_server.Register(CMD_PLAY), 3);

    const ChildResult other = Play("2", "4");
    EXPECT_EQ(other.exitStatus, 4) << ::testing::PrintToString(other);
    EXPECT_EQ(other.out, "TX " + Request(2, 4) + "\n");
    EXPECT_EQ(other.err, "zarqctl: no valid reply to play (leave out --rate to scan for the "
                         "unit's rate; check the unit's ID with config read)\n");
    EXPECT_EQ(m_server.Register(CMD_PLAY), 3);
}

} // namespace
