// Servers that do not do what the port's name says, and lossy networks: an rfc2217:// name
// aimed at a raw TCP port, at ser2net's plain telnet port and at servers of the tests' own
// that refuse COM-PORT-OPTION, do not acknowledge, acknowledge another rate or answer once
// and late; and a network that loses every segment of one direction once.

#include "link/network_name.h"
#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/device_commands.h"
#include "protocol/device_scan.h"
#include "protocol/plain_frame.h"
#include "sim/zarq_device.h"
#include "tests/support/delay_proxy.h"
#include "tests/support/faulty_rfc2217_server.h"
#include "tests/support/ser2net_server.h"
#include "tests/support/traffic_lines.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using std::chrono::milliseconds;

// A simulated unit at `rate` behind ser2net, whose line starts at 9600.
class ServerFaultTest : public ::testing::Test {
protected:
    void StartDevice(int rate) {
        ZarqOptions options;
        options.rate = rate;
        m_device = std::make_unique<ZarqDevice>(std::move(options));
        ASSERT_TRUE(m_device->Start());
        m_server = std::make_unique<Ser2NetServer>(m_device->SlavePath());
        ASSERT_TRUE(m_server->Started()) << m_server->Config();
    }
    void TearDown() override { ClosePort(); }

    // Every frame the unit received is one the tool meant for it: nothing of the telnet
    // layer went down the line.
    void ExpectOnlyProbesOnTheLine() const {
        for (const ReceivedFrame& frame : m_device->Frames())
            EXPECT_EQ(frame.bytes, Bytes(kProbeRequest.begin(), kProbeRequest.end()));
    }

    std::unique_ptr<ZarqDevice> m_device;
    std::unique_ptr<Ser2NetServer> m_server;
};

enum class Aim { RawPort, PlainTelnetPort, Faulty };

struct FaultRow {
    const char* name;
    Aim aim;
    Rfc2217Fault fault;
};

class ServersThatSetNoRates : public ServerFaultTest,
                              public ::testing::WithParamInterface<FaultRow> {};

// The unit runs at 19200, the server's line at 9600: no rate may be reported as set, the
// scan ends soon, and the line carries the probe only.
TEST_P(ServersThatSetNoRates, AreTreatedAsRawTcpAndTheScanFindsNoRate) {
    StartDevice(19200);
    std::unique_ptr<FaultyRfc2217Server> faulty;
    std::string name;
    switch (GetParam().aim) {
    case Aim::RawPort:
        name = "rfc2217://127.0.0.1:" + std::to_string(m_server->RawPort());
        break;
    case Aim::PlainTelnetPort:
        name = "rfc2217://127.0.0.1:" + std::to_string(m_server->TelnetPort());
        break;
    case Aim::Faulty:
        faulty = std::make_unique<FaultyRfc2217Server>(m_server->RawPort(), GetParam().fault);
        ASSERT_NE(faulty->Port(), 0);
        name = faulty->Name();
        break;
    }
    const ScanResult result = ScanDeviceRate(name);
    EXPECT_EQ(result.outcome, ScanOutcome::Tried);
    EXPECT_TRUE(result.rateSetByServer);
    EXPECT_TRUE(result.ratesRefused);
    EXPECT_EQ(result.rate, 0);
    EXPECT_TRUE(PortRateSetByServer());
    EXPECT_TRUE(PortRatesRefused());
    m_device->WaitForFrames(1, std::chrono::seconds(2));
    ExpectOnlyProbesOnTheLine();
    EXPECT_LE(m_device->FrameCount(), 2u) << "no scan of rates no server sets";
    // Bounded waits: once a server fails to confirm a rate, it is not asked (and waited for)
    // again. The open asks once; a server that confirmed that one fails at the next.
    if (faulty) {
        EXPECT_LE(faulty->RateRequests(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ServersThatSetNoRates,
    ::testing::Values(FaultRow{"RawPort", Aim::RawPort, Rfc2217Fault::Silent},
                      FaultRow{"PlainTelnetPort", Aim::PlainTelnetPort, Rfc2217Fault::Silent},
                      FaultRow{"DontComPort", Aim::Faulty, Rfc2217Fault::DontComPort},
                      FaultRow{"NoAcknowledgement", Aim::Faulty, Rfc2217Fault::NoAcknowledgement},
                      FaultRow{"WrongRate", Aim::Faulty, Rfc2217Fault::WrongRate},
                      FaultRow{"OneLateAcknowledgement", Aim::Faulty,
                               Rfc2217Fault::OneLateAcknowledgement},
                      FaultRow{"Silent", Aim::Faulty, Rfc2217Fault::Silent}),
    [](const auto& row) { return std::string(row.param.name); });

// A server that confirms every rate of the scan but not the fallback's: the scan ends at the
// server's rate, not at a fallback rate no one confirmed.
TEST_F(ServerFaultTest, AFallbackRateTheServerDoesNotConfirmIsNotReportedSet) {
    StartDevice(19200);
    FaultyRfc2217Server stopping(m_server->RawPort(), Rfc2217Fault::StopsAfterTheScanRates);
    ASSERT_NE(stopping.Port(), 0);
    const ScanResult result = ScanDeviceRate(stopping.Name());
    EXPECT_EQ(result.outcome, ScanOutcome::Tried);
    EXPECT_EQ(result.rate, 0);
    EXPECT_TRUE(result.rateSetByServer);
    EXPECT_TRUE(result.ratesRefused);
    EXPECT_TRUE(PortRateSetByServer());
    EXPECT_EQ(stopping.RateRequests(), static_cast<int>(kScanRates.size()) + 1);
    ClosePort();
}

// A server that sets rates but never acknowledges a purge: once the first acknowledgement is
// overdue, no purge is asked for again and replies are no longer dropped as stale.
TEST_F(ServerFaultTest, RepliesComeWhereTheServerAcknowledgesNoPurge) {
    StartDevice(9600);
    FaultyRfc2217Server server(m_server->RawPort(), Rfc2217Fault::NoPurgeAcknowledgement);
    ASSERT_NE(server.Port(), 0);
    const ScanResult result = ScanDeviceRate(server.Name());
    EXPECT_EQ(result.outcome, ScanOutcome::Connected);
    EXPECT_FALSE(result.ratesRefused);
    EXPECT_EQ(ProbeDevice(), 1);
    ClosePort();
}

// A unit at the server's own rate answers; 0xFF goes as a telnet server needs it (doubled)
// or as a raw one does (as it is), and nothing of RFC 2217 reaches the line.
TEST_F(ServerFaultTest, AUnitAtTheServersRateIsReachedAndFfBytesArriveIntact) {
    StartDevice(9600);
    FaultyRfc2217Server wrongRate(m_server->RawPort(), Rfc2217Fault::WrongRate);
    for (const std::string& name :
         {wrongRate.Name(), "rfc2217://127.0.0.1:" + std::to_string(m_server->RawPort())}) {
        SCOPED_TRACE(name);
        const std::size_t before = m_device->FrameCount();
        const ScanResult result = ScanDeviceRate(name);
        EXPECT_EQ(result.outcome, ScanOutcome::Connected);
        EXPECT_TRUE(result.ratesRefused);
        ASSERT_TRUE(m_device->WaitForFrames(before + 1, std::chrono::seconds(2)));
        const Bytes frame(8, 0xFF);
        ASSERT_EQ(WritePort(frame.data(), static_cast<int>(frame.size())), 8);
        ASSERT_TRUE(m_device->WaitForFrames(before + 2, std::chrono::seconds(2)));
        const std::vector<ReceivedFrame> frames = m_device->Frames();
        EXPECT_EQ(frames[before].bytes, Bytes(kProbeRequest.begin(), kProbeRequest.end()));
        EXPECT_EQ(frames.back().bytes, frame);
        ClosePort();
    }
}

// The OPEN line says why, and the rate is the server's in every line.
TEST_F(ServerFaultTest, TheTrafficLogSaysTheServerSetsNoRates) {
    StartDevice(9600);
    FaultyRfc2217Server refusing(m_server->RawPort(), Rfc2217Fault::DontComPort);
    const TrafficLines log;
    ASSERT_EQ(OpenPort(refusing.Name().c_str(), 19200), 1);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find(refusing.Name() + " server OPEN 127.0.0.1:"), std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[0].find(std::string("the server ") + kNoRfc2217Text +
                                " (it refuses COM-PORT-OPTION)"),
              std::string::npos)
        << log.lines[0];
}

struct LossRow {
    const char* name;
    bool rfc2217;
    ProxyLoss loss;
};

class OverALossyNetwork : public ServerFaultTest, public ::testing::WithParamInterface<LossRow> {};

// Each request or each reply is lost once and retransmitted one retransmission timeout
// later: every exchange still gets its reply, and the scan finds the rate.
TEST_P(OverALossyNetwork, EveryExchangeAllowsForOneRetransmission) {
    StartDevice(GetParam().rfc2217 ? 19200 : 9600);
    DelayProxy proxy(GetParam().rfc2217 ? m_server->Rfc2217Port() : m_server->RawPort(),
                     milliseconds(10), GetParam().loss);
    ASSERT_NE(proxy.Port(), 0);
    const std::string name = std::string(GetParam().rfc2217 ? "rfc2217" : "tcp") +
                             "://127.0.0.1:" + std::to_string(proxy.Port());
    // ser2net refuses a client for a moment after its start (it still closes the device its
    // readiness check opened), which a lost segment delays beyond the open's check for a
    // refusal: that try is made again. Without the allowance for a retransmission every
    // try fails.
    ScanResult result{};
    for (int attempt = 0; attempt < 5; ++attempt) {
        result = ScanDeviceRate(name);
        if (result.outcome == ScanOutcome::Connected)
            break;
        ClosePort();
        std::this_thread::sleep_for(milliseconds(200));
    }
    EXPECT_EQ(result.outcome, ScanOutcome::Connected);
    EXPECT_EQ(result.rate, GetParam().rfc2217 ? 19200 : 0);
    for (const uint8_t code : {CMD_PAUSE, CMD_PREV, CMD_MP3_OFF}) {
        const CommandExchange exchange =
            ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(code), "");
        EXPECT_EQ(exchange.reply, BuildPlainFrame(1, code, std::array<uint8_t, 1>{0}));
    }
    ConfigBlock block{};
    EXPECT_TRUE(ReadConfig(block));
    EXPECT_FALSE(PortLineLost());
}

INSTANTIATE_TEST_SUITE_P(
    Losses, OverALossyNetwork,
    ::testing::Values(LossRow{"Rfc2217Replies", true, ProxyLoss::Replies},
                      LossRow{"Rfc2217Requests", true, ProxyLoss::Requests},
                      LossRow{"RawTcpReplies", false, ProxyLoss::Replies},
                      LossRow{"RawTcpRequests", false, ProxyLoss::Requests}),
    [](const auto& row) { return std::string(row.param.name); });

// A configuration write that left whole before the server went may be stored by the unit:
// it is not told as never written.
TEST_F(ServerFaultTest, AWriteLostAfterItLeftMayBeStored) {
    ZarqOptions slow;
    slow.faults.extraDelay = milliseconds(300);
    m_device = std::make_unique<ZarqDevice>(std::move(slow));
    ASSERT_TRUE(m_device->Start());
    m_server = std::make_unique<Ser2NetServer>(m_device->SlavePath());
    ASSERT_TRUE(m_server->Started());
    ASSERT_EQ(OpenPort(m_server->Rfc2217Name().c_str(), 9600), 1);
    ConfigBlock block = m_device->StoredConfig();
    std::thread stopper([&] {
        m_device->WaitForFrames(1, std::chrono::seconds(2));
        m_server->Stop(); // while the unit takes its time to answer
    });
    ConfigBlock stored;
    const ConfigWriteOutcome outcome = WriteConfigAndReadBack(block, stored);
    stopper.join();
    EXPECT_EQ(outcome, ConfigWriteOutcome::MaybeStored);
    EXPECT_TRUE(PortLineLost());
}

} // namespace

namespace {

// A line that gives back what is sent, behind a server and a network slower than the echo
// test's own window: its echo comes a round trip later. It is learned, so that a unit's
// Modbus reply (the same bytes) is taken only after the echo, and never the echo alone.
TEST_F(ServerFaultTest, AnEchoBehindASlowNetworkIsLearned) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "a silent unit" : "a unit that answers");
        ZarqOptions options;
        options.faults.silent = silent;
        options.faults.echoAfter = milliseconds(1);
        m_device = std::make_unique<ZarqDevice>(std::move(options));
        ASSERT_TRUE(m_device->Start());
        m_server = std::make_unique<Ser2NetServer>(m_device->SlavePath());
        ASSERT_TRUE(m_server->Started());
        DelayProxy proxy(m_server->Rfc2217Port(), milliseconds(40));
        const std::string name = "rfc2217://127.0.0.1:" + std::to_string(proxy.Port());
        ASSERT_EQ(OpenPort(name.c_str(), 9600), 1);
        const CommandExchange exchange =
            ExchangeCommand(CommandProtocol::ModbusRtu, 1, *FindDeviceCommand(CMD_PAUSE), "");
        EXPECT_EQ(exchange.reply, silent ? Bytes{} : exchange.request);
        EXPECT_TRUE(PortLineEchoes());
        ClosePort();
    }
}

} // namespace
