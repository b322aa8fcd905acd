// The far side hangs up inside an exchange: the exchange ends at once, reports the lost line
// and does not spin.

#include "tests/link/thread_cpu.h"

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/device_scan.h"
#include "sim/zarq_device.h"

#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <thread>

namespace {

enum class Exchange { PlainCommand, ModbusCommand, Probe, ReadConfig, WriteConfig, Scan };

enum class FarSide {
    LeavesRequestUnread, // a bare pseudo-terminal closed while the request waits in it
    SimulatorAtRequest,  // the simulator's hang-up at the request
    SimulatorMidReply,   // the simulator's hang-up after `replyBytes` bytes of its reply
};

// replyBytes counts only for SimulatorMidReply; the other rows leave it 0.
struct HangUpCase {
    const char* name;
    FarSide farSide;
    int replyBytes;
    Exchange exchange;
};

void PrintTo(const HangUpCase& row, std::ostream* os) {
    *os << row.name;
}

// The mid-reply rows stop inside a frame: ThirteenOfTwentySix sends 13 bytes of a 26-byte reply,
// so the exchange has input but no complete answer when the line goes.
const HangUpCase kHangUps[] = {
    {"RequestUnreadPlainCommand", FarSide::LeavesRequestUnread, 0, Exchange::PlainCommand},
    {"RequestUnreadReadConfig", FarSide::LeavesRequestUnread, 0, Exchange::ReadConfig},
    {"AtRequestModbusCommand", FarSide::SimulatorAtRequest, 0, Exchange::ModbusCommand},
    {"ThreeOfSixPlainCommand", FarSide::SimulatorMidReply, 3, Exchange::PlainCommand},
    {"ThreeOfSixProbe", FarSide::SimulatorMidReply, 3, Exchange::Probe},
    {"ThreeOfSixWriteConfig", FarSide::SimulatorMidReply, 3, Exchange::WriteConfig},
    {"FourOfEightModbusCommand", FarSide::SimulatorMidReply, 4, Exchange::ModbusCommand},
    {"ThirteenOfTwentySixReadConfig", FarSide::SimulatorMidReply, 13, Exchange::ReadConfig},
    {"AtFirstProbeScan", FarSide::SimulatorAtRequest, 0, Exchange::Scan},
    {"MidProbeReplyScan", FarSide::SimulatorMidReply, 3, Exchange::Scan},
};

struct Outcome {
    bool succeeded;
    bool lineLost; // for the scan: its outcome, with no port left open
};

// Runs one exchange on the port the test opened and reduces its own kind of result to an Outcome.
// The braces matter: a braced list is evaluated left to right, so the exchange has ended before
// PortLineLost() is asked.
Outcome RunExchange(Exchange exchange, const std::string& path) {
    const DeviceCommand& volumeUp = *FindDeviceCommand(CMD_VOLUME_UP);
    ConfigBlock block;
    switch (exchange) {
    case Exchange::PlainCommand:
        return {!ExchangeCommand(CommandProtocol::Plain, 1, volumeUp, "").reply.empty(),
                PortLineLost()};
    case Exchange::ModbusCommand:
        return {!ExchangeCommand(CommandProtocol::ModbusRtu, 1, volumeUp, "").reply.empty(),
                PortLineLost()};
    case Exchange::Probe:
        return {ProbeDevice() == 1, PortLineLost()};
    case Exchange::ReadConfig:
        return {ReadConfig(block), PortLineLost()};
    case Exchange::WriteConfig:
        return {WriteConfig(EncodeUnifiedBlock({})), PortLineLost()};
    // The scan gets the path and reports the loss in its own outcome. That counts only if g_hPort
    // is empty too, so a scan that leaves a port open fails the row.
    case Exchange::Scan: {
        const ScanResult result = ScanDeviceRate(path);
        return {result.outcome == ScanOutcome::Connected,
                result.outcome == ScanOutcome::LineLost && !g_hPort};
    }
    }
    return {};
}

class HangUp : public ::testing::TestWithParam<HangUpCase> {
protected:
    // Runs after a failed ASSERT as well, so the thread is joined on every path; destroying a
    // std::thread that is still joinable ends the whole program. Only the bare pseudo-terminal
    // rows start one.
    void TearDown() override {
        ClosePort();
        if (m_farSide.joinable())
            m_farSide.join();
    }

    // The port to open; the far side is ready to hang up as the row says.
    std::string StartFarSide() {
        const HangUpCase& c = GetParam();
        if (c.farSide == FarSide::LeavesRequestUnread) {
            m_pty = std::make_unique<PseudoTerminal>();
            // Polling sees the request arrive without reading it, so it is still in the terminal
            // when the master closes. The wait ends after 5000 ms at the latest, which also bounds
            // the join in TearDown.
            m_farSide = std::thread([this] {
                pollfd request{m_pty->MasterFd(), POLLIN, 0};
                poll(&request, 1, 5000);
                m_pty->CloseMaster();
            });
            return m_pty->SlavePath();
        }
        m_device = std::make_unique<ZarqDevice>();
        // An empty path tells the test that the simulator did not start.
        if (!m_device->Start())
            return {};
        // The fault is set before the path is handed out, so it is in place before the test can
        // send a request.
        if (c.farSide == FarSide::SimulatorAtRequest)
            m_device->SetFaults({.hangUp = true});
        else
            m_device->SetFaults({.hangUpAfter = c.replyBytes});
        return m_device->SlavePath();
    }

    std::unique_ptr<PseudoTerminal> m_pty;
    std::thread m_farSide;
    std::unique_ptr<ZarqDevice> m_device;
};

TEST_P(HangUp, EndsAtOnceWithTheLineLost) {
    const std::string path = StartFarSide();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(OpenPort(path.c_str(), 9600), 1);
    // CPU time of this thread, not elapsed time: sleeping in a wait costs almost nothing, while a
    // loop retrying on the dead line would run past the bound.
    const auto cpuBefore = ThreadCpuTime();
    const Outcome outcome = RunExchange(GetParam().exchange, path);
    const auto cpu = ThreadCpuTime() - cpuBefore;
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.lineLost);
    EXPECT_LT(cpu, kNoSpinCpuBound);
    // Shows that the simulator carried out its hang-up, so the lost line has the intended cause.
    // The bare pseudo-terminal rows have no device to ask.
    if (m_device) {
        EXPECT_TRUE(m_device->HungUp());
    }
}

INSTANTIATE_TEST_SUITE_P(InsideAnExchange, HangUp, ::testing::ValuesIn(kHangUps),
                         [](const auto& row) { return std::string(row.param.name); });

// The line looked at between exchanges: a hang-up shows without a transfer.
TEST(HangUpBetweenExchanges, IsSeenWithoutMovingAByte) {
    // True means the line is lost, so having no port gives false, as a healthy line does.
    EXPECT_FALSE(CheckPortLine()); // no port open
    ZarqDevice device;
    ASSERT_TRUE(device.Start());
    ASSERT_EQ(OpenPort(device.SlavePath().c_str(), 9600), 1);
    EXPECT_FALSE(CheckPortLine());
    EXPECT_FALSE(PortLineLost());
    device.Stop();
    EXPECT_TRUE(CheckPortLine());
    EXPECT_TRUE(PortLineLost());
    uint8_t byte = 0;
    // A read on the lost line is an error, -1, and not the 0 of a read that found nothing.
    EXPECT_EQ(ReadPort(&byte, 1), -1);
    ClosePort();
    // The loss belongs to the open port: once it is closed, the check is back to false.
    EXPECT_FALSE(CheckPortLine());
}

} // namespace
