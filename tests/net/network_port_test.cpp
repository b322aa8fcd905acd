// Network ports against ser2net, the server installations use, in front of the simulator: the
// scan, the fifteen commands, the configuration and the line's faults over RFC 2217 and raw
// TCP, and the same through a network that delays every byte.

#include "link/serial_port.h"
#include "link/unique_fd.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/device_commands.h"
#include "protocol/device_scan.h"
#include "protocol/hex_text.h"
#include "protocol/plain_frame.h"
#include "sim/zarq_device.h"
#include "tests/support/delay_proxy.h"
#include "tests/support/loopback.h"
#include "tests/support/ser2net_server.h"
#include "tests/support/traffic_lines.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <thread>

namespace {

using std::chrono::milliseconds;

// One simulated device behind ser2net; the tool's port is closed at the end.
class NetworkPortTest : public ::testing::Test {
protected:
    void StartDevice(ZarqOptions options = {}) {
        m_device = std::make_unique<ZarqDevice>(std::move(options));
        ASSERT_TRUE(m_device->Start());
        m_server = std::make_unique<Ser2NetServer>(m_device->SlavePath());
        ASSERT_TRUE(m_server->Started()) << m_server->Config();
    }
    void TearDown() override { ClosePort(); }

    std::unique_ptr<ZarqDevice> m_device;
    std::unique_ptr<Ser2NetServer> m_server;
};

std::string RawName(uint16_t port) {
    return "tcp://127.0.0.1:" + std::to_string(port);
}

ZarqOptions AtRate(int rate) {
    ZarqOptions options;
    options.rate = rate;
    return options;
}

class ScanOverRfc2217 : public NetworkPortTest, public ::testing::WithParamInterface<int> {};

// Each rate is set on the server's line by SET-BAUDRATE on the one connection: the
// simulator answers only at its own, so a rate that did not reach the line finds nothing.
TEST_P(ScanOverRfc2217, FindsTheDevicesRate) {
    StartDevice(AtRate(GetParam()));
    const ScanResult result = ScanDeviceRate(m_server->Rfc2217Name());
    EXPECT_EQ(result.outcome, ScanOutcome::Connected);
    EXPECT_EQ(result.rate, GetParam());
    EXPECT_FALSE(result.rateSetByServer);
    const std::vector<ReceivedFrame> frames = m_device->Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().lineSpeed, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rates, ScanOverRfc2217, ::testing::ValuesIn(kScanRates));

TEST_F(NetworkPortTest, RawTcpProbesOnceAtTheServersRate) {
    StartDevice(AtRate(19200)); // the server's line stays at 9600
    ScanResult result = ScanDeviceRate(m_server->RawName());
    EXPECT_EQ(result.outcome, ScanOutcome::Tried);
    EXPECT_TRUE(result.rateSetByServer);
    EXPECT_EQ(m_device->FrameCount(), 1u) << "one probe, no scan";
    EXPECT_TRUE(PortRateSetByServer());
    ClosePort();

    ZarqDevice atServerRate;
    ASSERT_TRUE(atServerRate.Start());
    Ser2NetServer server(atServerRate.SlavePath());
    ASSERT_TRUE(server.Started());
    result = ScanDeviceRate(server.RawName());
    EXPECT_EQ(result.outcome, ScanOutcome::Connected);
    EXPECT_TRUE(result.rateSetByServer);
}

// A server that greets each client (ser2net's banner) says so where the probe's reply would
// come, near or far: the unit is found all the same, and the greeting is no reply.
TEST_F(NetworkPortTest, AServersGreetingIsNoReplyAndHidesNoUnit) {
    ZarqDevice device;
    ASSERT_TRUE(device.Start());
    Ser2NetServer server(device.SlavePath(), Ser2NetPacking::Default, "ser2net port \\p\r\n");
    ASSERT_TRUE(server.Started()) << server.Config();
    for (const milliseconds oneWay : {milliseconds(0), milliseconds(25)}) {
        SCOPED_TRACE(oneWay.count());
        DelayProxy proxy(server.RawPort(), oneWay);
        const TrafficLines log;
        const ScanResult result = ScanDeviceRate(RawName(proxy.Port()));
        EXPECT_EQ(result.outcome, ScanOutcome::Connected);
        EXPECT_TRUE(result.rateSetByServer);
        std::string lines;
        for (const std::string& line : log.lines)
            lines += line + "\n";
        // Purged at the open where it came that soon, else the first probe's "RX".
        EXPECT_NE(lines.find(" 73 65 72 32 6E 65 "), std::string::npos) << lines; // "ser2ne"
        const CommandExchange exchange =
            ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(CMD_PAUSE), "");
        EXPECT_TRUE(IsShortReplyTo(exchange.request, exchange.reply)) << HexLine(exchange.reply);
        ClosePort();
    }
}

struct Way {
    const char* name;
    bool rfc2217;
};

class EveryCommandOverTheNetwork : public NetworkPortTest,
                                   public ::testing::WithParamInterface<Way> {};

// Byte for byte the frames of a local port, in both protocols, and the replies that belong
// to them.
TEST_P(EveryCommandOverTheNetwork, SendsAndReceivesAsOnALocalPort) {
    StartDevice();
    const std::string name = GetParam().rfc2217 ? m_server->Rfc2217Name() : m_server->RawName();
    ASSERT_EQ(OpenPort(name.c_str(), 9600), 1);
    std::size_t frames = 0;
    for (const CommandProtocol protocol : {CommandProtocol::Plain, CommandProtocol::ModbusRtu}) {
        for (const DeviceCommand& row : kDeviceCommands) {
            SCOPED_TRACE(row.name);
            const std::string segment = row.payload == CommandPayload::NoPayload ? "" : "7";
            const CommandExchange exchange = ExchangeCommand(protocol, 1, row, segment);
            const Bytes expected = protocol == CommandProtocol::ModbusRtu
                                       ? exchange.request
                                       : BuildPlainFrame(1, row.code, std::array<uint8_t, 1>{0x00});
            EXPECT_EQ(exchange.reply, expected);
            ASSERT_TRUE(m_device->WaitForFrames(++frames, std::chrono::seconds(2)));
            EXPECT_EQ(m_device->Frames().back().bytes, exchange.request);
        }
    }
    EXPECT_FALSE(PortLineLost());
}

INSTANTIATE_TEST_SUITE_P(Servers, EveryCommandOverTheNetwork,
                         ::testing::Values(Way{"Rfc2217", true}, Way{"RawTcp", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NetworkPortTest, ConfigurationIsWrittenAndReadBackAfterAPowerCycle) {
    StartDevice();
    ASSERT_EQ(ScanDeviceRate(m_server->Rfc2217Name()).rate, 9600);
    ConfigBlock block{};
    ASSERT_TRUE(ReadConfig(block));
    UnifiedSettings settings = DecodeUnifiedBlock(block);
    settings.baudCode = *BaudCodeFromRate(38400);
    settings.deviceId = 9;
    ASSERT_TRUE(WriteConfig(EncodeUnifiedBlock(settings)));
    m_device->PowerCycle();
    const ScanResult again = ScanDeviceRate(m_server->Rfc2217Name());
    EXPECT_EQ(again.rate, 38400);
    ConfigBlock readBack{};
    ASSERT_TRUE(ReadConfig(readBack));
    EXPECT_EQ(readBack, EncodeUnifiedBlock(settings));
}

// 0xFF is telnet's IAC: sent undoubled, the server would take it and the next byte as a
// command and the frame would arrive cut.
TEST_F(NetworkPortTest, AFrameOfFfBytesArrivesIntact) {
    StartDevice();
    ASSERT_EQ(OpenPort(m_server->Rfc2217Name().c_str(), 9600), 1);
    const Bytes frame(16, 0xFF);
    ASSERT_EQ(WritePort(frame.data(), static_cast<int>(frame.size())), 16);
    ASSERT_TRUE(m_device->WaitForFrames(1, std::chrono::seconds(2)));
    EXPECT_EQ(m_device->Frames().front().bytes, frame);
    // A probe after it is answered: nothing of the frame was left half-parsed.
    EXPECT_EQ(ProbeDevice(), 1);
}

TEST_F(NetworkPortTest, TheServerStoppedMidExchangeIsALostLine) {
    StartDevice();
    for (const bool rfc2217 : {true, false}) {
        SCOPED_TRACE(rfc2217 ? "RFC 2217" : "raw TCP");
        if (!m_server->Started())
            m_server = std::make_unique<Ser2NetServer>(m_device->SlavePath());
        const std::string name = rfc2217 ? m_server->Rfc2217Name() : m_server->RawName();
        ASSERT_EQ(OpenPort(name.c_str(), 9600), 1);
        // Answered first: a server just started may refuse for a moment (the check that it
        // listens held the device), and its port, freed by the stop, may be a parallel
        // test's at once.
        m_device->SetFaults({});
        ASSERT_EQ(ProbeDevice(), 1);
        FaultSwitches slow;
        slow.extraDelay = milliseconds(300);
        m_device->SetFaults(slow);
        WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()));
        m_server->Stop(); // while the device takes its time to answer
        uint8_t reply[6];
        EXPECT_EQ(ReadPort(reply, 6), -1);
        EXPECT_TRUE(PortLineLost());
        ClosePort();
    }
}

// A raw TCP port is ready at once: the server's refusal, a round trip later, comes during the
// first exchange, the scan's probe, which tells it as the open's. Nothing reaches the line,
// near the server or far from it.
TEST_F(NetworkPortTest, AServerThatAcceptsNoSecondClientHoldsThePort) {
    StartDevice();
    const UniqueFd other = KeptConnection(m_server->RawPort());
    ASSERT_TRUE(other);
    for (const milliseconds oneWay : {milliseconds(0), milliseconds(25), milliseconds(50)}) {
        SCOPED_TRACE(oneWay.count());
        std::optional<DelayProxy> proxy;
        if (oneWay > milliseconds(0))
            proxy.emplace(m_server->RawPort(), oneWay);
        const ScanResult scan = ScanDeviceRate(RawName(proxy ? proxy->Port() : m_server->RawPort()));
        EXPECT_EQ(scan.outcome, ScanOutcome::PortError);
        EXPECT_FALSE(g_hPort);
        EXPECT_EQ(PortErrorText(LastOpenError()),
                  "held by another program (the server refused the connection)");
    }
    EXPECT_EQ(m_device->FrameCount(), 0u);
    pollfd entry{other.Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&entry, 1, 0), 0) << "the holder got a reply to a request of ours";
}

// A server that refuses for a moment (closing the device of the client before) is connected
// to again, and the request sent again: it goes down the line once and is answered.
TEST_F(NetworkPortTest, ARequestToAServerThatRefusedForAMomentIsSentAgainOnce) {
    StartDevice();
    for (const milliseconds oneWay : {milliseconds(0), milliseconds(40)}) {
        SCOPED_TRACE(oneWay.count());
        DelayProxy proxy(m_server->RawPort(), oneWay, ProxyLoss::None, 2);
        const std::size_t before = m_device->FrameCount();
        ASSERT_EQ(OpenPort(RawName(proxy.Port()).c_str(), 9600), 1);
        const CommandExchange exchange =
            ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(CMD_PAUSE), "");
        EXPECT_TRUE(IsShortReplyTo(exchange.request, exchange.reply))
            << HexLine(exchange.reply);
        EXPECT_FALSE(PortLineLost());
        EXPECT_EQ(proxy.Connections(), 3);
        EXPECT_EQ(m_device->FrameCount(), before + 1);
        ClosePort();
    }
}

// On a line that gives back what is sent, the probe sent again after a refusal is told apart
// from its echo as the first one would be: its reply's window runs from the new request.
TEST_F(NetworkPortTest, AProbeSentAgainOnALineThatEchoesFindsTheUnit) {
    ZarqOptions options;
    options.faults.echoAfter = milliseconds(0);
    StartDevice(options);
    for (const milliseconds oneWay : {milliseconds(20), milliseconds(40), milliseconds(60)}) {
        SCOPED_TRACE(oneWay.count());
        DelayProxy proxy(m_server->RawPort(), oneWay, ProxyLoss::None, 1);
        const ScanResult scan = ScanDeviceRate(RawName(proxy.Port()));
        EXPECT_EQ(scan.outcome, ScanOutcome::Connected);
        EXPECT_EQ(proxy.Connections(), 2);
        ClosePort();
    }
}

// A raw server's port named as RFC 2217 that another client holds: its text and close
// come before any negotiation, and the open fails as refused.
TEST_F(NetworkPortTest, ARawPortNamedRfc2217ThatIsHeldFailsToOpen) {
    StartDevice();
    const UniqueFd other = KeptConnection(m_server->RawPort());
    ASSERT_TRUE(other);
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(m_server->RawPort());
    EXPECT_EQ(OpenPort(name.c_str(), 9600), 0);
    EXPECT_FALSE(g_hPort);
    EXPECT_EQ(PortErrorText(LastOpenError()),
              "held by another program (the server refused the connection)");
}

// A refusal that comes after a request, as the port is closed without waiting for the reply,
// is not acted on: nothing is sent again once the caller is done with the port.
TEST_F(NetworkPortTest, ARefusalSeenAsThePortClosesSendsNothingAgain) {
    StartDevice();
    DelayProxy proxy(m_server->RawPort(), milliseconds(30), ProxyLoss::None, 1);
    ASSERT_EQ(OpenPort(RawName(proxy.Port()).c_str(), 9600), 1);
    WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()));
    std::this_thread::sleep_for(milliseconds(100)); // the refusal comes meanwhile
    ClosePort();
    EXPECT_FALSE(m_device->WaitForFrames(1, milliseconds(500))) << "sent again as it closed";
    EXPECT_EQ(proxy.Connections(), 1);
}

// A server that went away after the connect is a lost line, not a refusal.
TEST_F(NetworkPortTest, AServerGoneAtOnceIsALostLine) {
    StartDevice();
    ASSERT_EQ(OpenPort(m_server->RawName().c_str(), 9600), 1);
    m_server->Stop();
    EXPECT_EQ(ProbeDevice(), 0);
    EXPECT_TRUE(PortLineLost());
    EXPECT_FALSE(PortRefusedByServer());
}

TEST(NetworkPortOpen, ARefusedOrUnknownAddressFailsWithinTheTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    for (const char* name :
         {"tcp://127.0.0.1:1", "rfc2217://[::1]:1", "tcp://nosuchhost.invalid:4001",
          "tcp://127.0.0.1:0", "rfc2217://:5"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenPort(name, 9600), 0);
        EXPECT_FALSE(g_hPort);
        EXPECT_NE(LastOpenError(), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The port name is the address; OPEN names the address connected to and the round trip, and
// each rate the scan sets on the connection is a line of its own.
TEST_F(NetworkPortTest, TheTrafficLogNamesTheAddressAndEachRateChange) {
    StartDevice(AtRate(4800));
    const TrafficLines log;
    const std::string name = m_server->Rfc2217Name();
    ASSERT_EQ(ScanDeviceRate(name).rate, 4800);
    const std::string port = std::to_string(m_server->Rfc2217Port());
    const std::vector<std::string> expected{
        name + " 9600 OPEN 127\\.0\\.0\\.1:" + port +
            ", round trip \\d+\\.\\d ms, retransmission \\d+\\.\\d ms",
        name + " 9600 TX F0 00 05 00 F5",
        name + " 9600 RX none \\(\\d+ ms\\)",
        name + " 4800 OPEN 127\\.0\\.0\\.1:" + port + ", rate set by RFC 2217 in \\d+\\.\\d ms",
        name + " 4800 TX F0 00 05 00 F5",
        name + " 4800 RX F0 00 06 00 10 06 \\(\\d+ ms\\)",
    };
    ASSERT_EQ(log.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // After the time stamp.
        const std::string line = log.lines[i].substr(log.lines[i].find(' ') + 1);
        EXPECT_TRUE(std::regex_match(line, std::regex(expected[i]))) << line;
    }
}

// A listening socket on 127.0.0.1 with a queue of `backlog`; `address` gets its port.
UniqueFd ListenOnLoopback(sockaddr_in& address, int backlog) {
    UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    if (bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Fd(), backlog) != 0 ||
        getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    return listener;
}

std::string RawName(const sockaddr_in& address) {
    return "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// A server whose queue of connections is full never answers the handshake: the open gives
// up after its 2 s.
TEST(NetworkPortOpen, AConnectThatHangsEndsAfterItsTimeOut) {
    sockaddr_in address{};
    const UniqueFd listener = ListenOnLoopback(address, 0);
    ASSERT_TRUE(listener);
    std::vector<UniqueFd> waiting; // fill the queue, never accepted
    for (int i = 0; i < 4; ++i) {
        waiting.emplace_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        connect(waiting.back().Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    const std::string name = RawName(address);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenPort(name.c_str(), 9600), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(10)) << "not held beyond its time-out";
    EXPECT_EQ(PortErrorText(LastOpenError()), "no connection within 2 s");
}

// What a TalkingServer does after its greeting: reads until the client closes, or sends
// without a pause until then, at once or from the client's first byte on.
enum class Talk { Listens, Babbles, BabblesOnceSpokenTo };

// A raw TCP server that greets its one client with `greeting` and then talks as `talk` says.
class TalkingServer {
public:
    TalkingServer(std::vector<uint8_t> greeting, Talk talk)
        : m_listener(ListenOnLoopback(m_address, 1)),
          m_thread([this, greeting = std::move(greeting), talk] { Serve(greeting, talk); }) {}
    ~TalkingServer() { m_thread.join(); }
    std::string Name() const { return RawName(m_address); }

private:
    void Serve(const std::vector<uint8_t>& greeting, Talk talk) {
        pollfd entry{m_listener.Fd(), POLLIN, 0};
        if (poll(&entry, 1, 5000) != 1)
            return;
        const UniqueFd client(accept4(m_listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (send(client.Fd(), greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0)
            return;
        char byte = 0;
        if (talk == Talk::BabblesOnceSpokenTo && recv(client.Fd(), &byte, 1, 0) <= 0)
            return;
        const std::vector<uint8_t> noise(1 << 18, 0x55); // faster than a client takes it
        if (talk != Talk::Listens)
            while (send(client.Fd(), noise.data(), noise.size(), MSG_NOSIGNAL) > 0) {
            }
        else
            while (recv(client.Fd(), &byte, 1, 0) > 0) {
            }
    }

    sockaddr_in m_address{};
    UniqueFd m_listener;
    std::thread m_thread;
};

// What a server sends at once on the connection is reported by a purge: the open's, where
// it has come by then, else the next one.
TEST(NetworkPortOpen, BytesTheServerSendsAtOnceAreReportedAsPurged) {
    const TalkingServer server({0x48, 0x49, 0x0D}, Talk::Listens);
    const TrafficLines log;
    ASSERT_EQ(OpenPort(server.Name().c_str(), 9600), 1);
    PauseLine(milliseconds(100));
    PurgePort();
    ClosePort();
    std::vector<std::string> purges;
    for (const std::string& line : log.lines)
        if (line.find(" PURGE ") != std::string::npos)
            purges.push_back(line.substr(line.find(' ') + 1));
    // The rate is the server's: the log does not pretend to know it.
    EXPECT_EQ(purges, std::vector<std::string>{server.Name() + " server PURGE 3 bytes: 48 49 0D"});
}

// A server that never pauses holds neither the open's wait and purge nor an exchange.
TEST(NetworkPortOpen, AServerThatNeverPausesHoldsNoOperation) {
    const TalkingServer server({}, Talk::Babbles);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(OpenPort(server.Name().c_str(), 9600), 1);
    const CommandExchange exchange =
        ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(CMD_PLAY), "3");
    EXPECT_FALSE(exchange.request.empty());
    ClosePort();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Input that never pauses from the first request on, while a refusal is still watched for
// (a retransmission timeout and more after the connect): a short wait still ends on time,
// not when the watch does.
TEST(NetworkPortOpen, InputWithoutAPauseHoldsNoWaitWhileARefusalIsWatchedFor) {
    const TalkingServer server({}, Talk::BabblesOnceSpokenTo);
    ASSERT_EQ(OpenPort(server.Name().c_str(), 9600), 1);
    const auto start = std::chrono::steady_clock::now();
    WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()));
    PauseLine(milliseconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(150));
    EXPECT_FALSE(PortLineLost());
    ClosePort();
}

// A raw TCP server that answers each client's first byte by closing the connection: with a
// refusal's text 10 ms before (a busy server parts them), still listening or gone first, or
// without a word.
enum class Parting { Listening, GoesFirst, Silently };

class PartingServer {
public:
    explicit PartingServer(Parting parting)
        : m_listener(ListenOnLoopback(m_address, 4)), m_thread([this, parting] {
              Serve(parting);
          }) {}
    ~PartingServer() {
        m_done = true;
        m_thread.join();
    }
    std::string Name() const { return RawName(m_address); }
    // The clients that sent a byte: each a request that reached the server.
    int Requests() const { return m_requests; }

private:
    void Serve(Parting parting) {
        while (!m_done) {
            pollfd entry{m_listener.Fd(), POLLIN, 0};
            if (poll(&entry, 1, 50) != 1)
                continue;
            UniqueFd client(accept4(m_listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
            entry = {client.Fd(), POLLIN, 0};
            char byte = 0;
            if (poll(&entry, 1, 500) != 1 || recv(client.Fd(), &byte, 1, 0) <= 0)
                continue;
            ++m_requests;
            if (parting == Parting::Silently)
                continue;
            static constexpr char kText[] = "Port already in use\r\n";
            if (send(client.Fd(), kText, sizeof kText - 1, MSG_NOSIGNAL) < 0)
                continue;
            std::this_thread::sleep_for(milliseconds(10));
            if (parting == Parting::GoesFirst) {
                m_listener = UniqueFd(); // before the connection closes
                return;
            }
        }
    }

    sockaddr_in m_address{};
    UniqueFd m_listener;
    std::atomic<bool> m_done = false;
    std::atomic<int> m_requests = 0;
    std::thread m_thread;
};

// Text handed over as the probe's reply, then the close: a refusal while the server still
// listens (held by another program), a lost line where it went (stopped, killed).
TEST(NetworkPortOpen, ACloseAfterTheServersWordsIsARefusalOnlyWhileItListens) {
    for (const bool goesFirst : {false, true}) {
        SCOPED_TRACE(goesFirst ? "gone" : "listening");
        const PartingServer server(goesFirst ? Parting::GoesFirst : Parting::Listening);
        const TrafficLines log;
        const ScanResult scan = ScanDeviceRate(server.Name());
        EXPECT_FALSE(g_hPort);
        std::string lines;
        for (const std::string& line : log.lines)
            lines += line + "\n";
        if (goesFirst) {
            EXPECT_EQ(scan.outcome, ScanOutcome::LineLost) << lines;
        } else {
            EXPECT_EQ(scan.outcome, ScanOutcome::PortError) << lines;
            EXPECT_EQ(PortErrorText(LastOpenError()),
                      "held by another program (the server refused the connection)");
        }
    }
}

// A close without a word, as a server that went closes, may follow a request it passed on:
// nothing is sent again. A server that still listens is told as holding its port.
TEST(NetworkPortOpen, ACloseWithoutAWordSendsNothingAgain) {
    const PartingServer server(Parting::Silently);
    ASSERT_EQ(OpenPort(server.Name().c_str(), 9600), 1);
    EXPECT_EQ(ProbeDevice(), 0);
    EXPECT_TRUE(PortRefusedByServer());
    EXPECT_EQ(PortErrorText(LastOpenError()),
              "held by another program (the server refused the connection)");
    ClosePort();
    EXPECT_EQ(server.Requests(), 1);
}

class OverADelayingNetwork : public NetworkPortTest, public ::testing::WithParamInterface<int> {};

// Every reply window widens by the round trip measured at connect; a late reply is never
// taken for the next request's. Without the widening, a 100 ms round trip would end every
// window before its reply.
TEST_P(OverADelayingNetwork, EveryOperationSucceedsAndTheScanFindsTheRate) {
    StartDevice(AtRate(19200));
    DelayProxy proxy(m_server->Rfc2217Port(), milliseconds(GetParam()));
    ASSERT_NE(proxy.Port(), 0);
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(proxy.Port());
    const TrafficLines log;
    const ScanResult result = ScanDeviceRate(name);
    EXPECT_EQ(result.outcome, ScanOutcome::Connected);
    EXPECT_EQ(result.rate, 19200);
    // The round trip the OPEN line tells is the one measured: at least twice the delay.
    ASSERT_FALSE(log.lines.empty());
    std::smatch roundTrip;
    ASSERT_TRUE(
        std::regex_search(log.lines[0], roundTrip, std::regex("round trip (\\d+)\\.\\d ms")))
        << log.lines[0];
    EXPECT_GE(std::stoi(roundTrip[1].str()), 2 * GetParam()) << log.lines[0];
    for (const CommandProtocol protocol : {CommandProtocol::Plain, CommandProtocol::ModbusRtu}) {
        for (const uint8_t code : {CMD_PLAY, CMD_PREV, CMD_PAUSE, CMD_MP3_OFF}) {
            const CommandExchange exchange =
                ExchangeCommand(protocol, 1, *FindDeviceCommand(code), "3");
            EXPECT_EQ(exchange.reply, protocol == CommandProtocol::Plain
                                          ? BuildPlainFrame(1, code, std::array<uint8_t, 1>{0})
                                          : exchange.request);
        }
    }
    ConfigBlock block{};
    EXPECT_TRUE(ReadConfig(block));
    EXPECT_TRUE(WriteConfig(block));
}

INSTANTIATE_TEST_SUITE_P(Delays, OverADelayingNetwork, ::testing::Values(0, 10, 50, 100));

// A reply that comes after its window, within one more round trip, is discarded before the
// next request: a command without a purge (prev) never takes it for its own.
TEST_F(NetworkPortTest, ALateReplyIsDiscardedBeforeTheNextRequest) {
    constexpr milliseconds kOneWay{50};
    ZarqOptions slow;
    // Its window ends 1 + 100 ms + the round trip, a retransmission timeout (about 200 ms on
    // the loopback) and packing after the request; this reply comes about 130 ms later.
    slow.faults.extraDelay = milliseconds(450);
    StartDevice(slow);
    DelayProxy proxy(m_server->Rfc2217Port(), kOneWay);
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(proxy.Port());
    ASSERT_EQ(OpenPort(name.c_str(), 9600), 1);
    const CommandExchange late =
        ExchangeCommand(CommandProtocol::Plain, 1, *FindDeviceCommand(CMD_NEXT), "");
    EXPECT_TRUE(late.reply.empty());
    m_device->SetFaults({});
    const DeviceCommand& prev = *FindDeviceCommand(CMD_PREV);
    ASSERT_FALSE(prev.purgePlain);
    const CommandExchange next = ExchangeCommand(CommandProtocol::Plain, 1, prev, "");
    EXPECT_EQ(next.reply, BuildPlainFrame(1, CMD_PREV, std::array<uint8_t, 1>{0}));
}

} // namespace
