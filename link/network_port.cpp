// The network backend, the same on every platform; the sockets are net_socket.h's.

#include "network_port.h"

#include "net_socket.h"
#include "telnet_codec.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using Clock = NetSocket::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kBitsPerByte = 10; // start, 8 data, stop
// How long a server may take to acknowledge a COM-PORT-OPTION command beyond the round trip.
constexpr milliseconds kAcknowledgementBound{500};
// A raw TCP server that refuses a second client closes the connection at once.
constexpr milliseconds kRefusalWait{50};
// How long a refusing server is tried again, and the pause between tries.
constexpr milliseconds kRefusalRetries{300};
constexpr milliseconds kRefusalRetryPause{20};

std::string RoundTripText(microseconds roundTrip) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(roundTrip.count()) / 1000.0);
    return text;
}

class NetworkPort final : public PortBackend {
public:
    NetworkPort(NetSocket socket, NetworkProtocol protocol, int baud)
        : m_socket(std::move(socket)), m_telnet(protocol == NetworkProtocol::Rfc2217),
          m_baud(baud) {}

    // RFC 2217: the greeting, the rate and 8-N-1, each acknowledged within its bound; the
    // rate's acknowledgement gives the round trip. Raw TCP: the connect's handshake gave it.
    // 1 ready, 0 when the server closed the connection (at once: another client holds it).
    int Prepare(microseconds connectTime) {
        if (!m_telnet) {
            m_roundTrip = connectTime;
            // What comes meanwhile stays for the open's purge, which reports it.
            const Clock::time_point deadline = Clock::now() + kRefusalWait;
            while (Clock::now() < deadline)
                if (ReceiveMore(deadline) < 0)
                    return 0;
            return 1;
        }
        std::vector<uint8_t> request = m_receiver.Greeting();
        const std::vector<uint8_t> rate = EncodeSetBaudRate(static_cast<uint32_t>(m_baud));
        const std::vector<uint8_t> line = EncodeLineSettings();
        request.insert(request.end(), rate.begin(), rate.end());
        request.insert(request.end(), line.begin(), line.end());
        const Clock::time_point start = Clock::now();
        if (SendRaw(request) < 0)
            return 0;
        const int acknowledged =
            AwaitReplies({ComPortCommand::SetBaudRate, ComPortCommand::SetDataSize,
                          ComPortCommand::SetParity, ComPortCommand::SetStopSize},
                         start + 2 * connectTime + kAcknowledgementBound, &start);
        if (acknowledged < 0)
            return 0;
        if (m_roundTrip == microseconds::zero())
            m_roundTrip = connectTime; // a server that acknowledged nothing: the handshake's
        return 1;
    }

    std::string Description() const {
        std::string text = m_socket.PeerText() + ", round trip " + RoundTripText(m_roundTrip);
        if (!m_telnet)
            text += ", rate set by the server";
        return text;
    }

    int Write(const uint8_t* bytes, int n, int& sent) override {
        const Clock::time_point deadline = Clock::now() + milliseconds(n) + milliseconds(100);
        std::vector<uint8_t> wire;
        if (m_telnet)
            AppendTelnetData(std::span(bytes, static_cast<std::size_t>(n)), wire);
        else
            wire.assign(bytes, bytes + n);
        const int moved = m_socket.Send(wire.data(), static_cast<int>(wire.size()), deadline);
        if (moved < 0) {
            sent = 0;
            return -1;
        }
        sent = moved == static_cast<int>(wire.size()) ? n : DataBytesIn(bytes, n, moved);
        return sent;
    }

    int AwaitInput(std::vector<uint8_t>& bytes, Clock::time_point until) override {
        for (;;) {
            if (!m_data.empty()) {
                bytes.insert(bytes.end(), m_data.begin(), m_data.end());
                m_data.clear();
                return 1;
            }
            if (Clock::now() >= until)
                return 0;
            if (ReceiveMore(until) < 0)
                return -1;
        }
    }

    int Read(uint8_t* buffer, int n, int& received,
             std::optional<Clock::time_point> until) override {
        const Clock::time_point own =
            Clock::now() + milliseconds(n) + milliseconds(100) + ExtraReplyTime();
        const Clock::time_point deadline = until ? std::min(*until, own) : own;
        received = 0;
        for (;;) {
            const int take = std::min(n - received, static_cast<int>(m_data.size()));
            std::copy_n(m_data.begin(), take, buffer + received);
            m_data.erase(m_data.begin(), m_data.begin() + take);
            received += take;
            if (received == n)
                return n;
            // Checked on every pass: a server that never pauses must not hold the read.
            if (Clock::now() >= deadline)
                return received;
            if (ReceiveMore(deadline) < 0)
                return -1;
        }
    }

    void Purge(std::vector<uint8_t>* dropped) override {
        // What arrived here, then the server's own queues: its acknowledgement comes after
        // every byte it sent before it, so what comes until then is discarded too.
        if (m_telnet) {
            const uint8_t both = kPurgeBoth;
            if (SendRaw(EncodeComPortCommand(ComPortCommand::PurgeData, std::span(&both, 1))) >= 0)
                AwaitReplies({ComPortCommand::PurgeData}, Clock::now() + AcknowledgementBound(),
                             nullptr);
        } else {
            ReceiveWhatIsHere();
        }
        if (dropped != nullptr)
            dropped->insert(dropped->end(), m_data.begin(), m_data.end());
        m_data.clear();
    }

    void TakeArrived(std::vector<uint8_t>& bytes) override {
        ReceiveWhatIsHere();
        bytes.insert(bytes.end(), m_data.begin(), m_data.end());
        m_data.clear();
    }

    int ChangeRate(int baud, std::string& note) override {
        if (!m_telnet)
            return 0;
        const Clock::time_point start = Clock::now();
        if (SendRaw(EncodeSetBaudRate(static_cast<uint32_t>(baud))) < 0)
            return -1;
        const int acknowledged =
            AwaitReplies({ComPortCommand::SetBaudRate}, start + AcknowledgementBound(), nullptr);
        if (acknowledged < 0)
            return -1;
        m_baud = baud;
        note = m_socket.PeerText() + ", rate set by RFC 2217 " +
               (acknowledged == 1 ? "in " + RoundTripText(std::chrono::duration_cast<microseconds>(
                                                Clock::now() - start))
                                  : std::string("without acknowledgement"));
        return 1;
    }

    bool RateSetByServer() const override { return !m_telnet; }

    // What a reply takes beyond the serial line: the round trip and the server's packing.
    Clock::duration ExtraReplyTime() const override {
        return m_roundTrip + std::max<microseconds>(std::chrono::duration_cast<microseconds>(
                                                        LineTime(kPackingCharacters)),
                                                    kShortestPackingAllowance);
    }

private:
    Clock::duration LineTime(int bytes) const {
        return microseconds(static_cast<long long>(bytes) * kBitsPerByte * 1'000'000 /
                            std::max(m_baud, 1));
    }

    Clock::duration AcknowledgementBound() const { return 2 * m_roundTrip + kAcknowledgementBound; }

    // How many of `bytes` the first `wireBytes` of their telnet form carry whole.
    int DataBytesIn(const uint8_t* bytes, int n, int wireBytes) const {
        int count = 0;
        for (int used = 0; count < n; ++count) {
            used += m_telnet && bytes[count] == telnet::kIac ? 2 : 1;
            if (used > wireBytes)
                break;
        }
        return count;
    }

    int SendRaw(const std::vector<uint8_t>& bytes) {
        const int sent = m_socket.Send(bytes.data(), static_cast<int>(bytes.size()),
                                       Clock::now() + milliseconds(100));
        return sent == static_cast<int>(bytes.size()) ? sent : -1;
    }

    // What is here now, within the acknowledgement's bound: a server that never pauses ends it.
    void ReceiveWhatIsHere() {
        const Clock::time_point deadline = Clock::now() + AcknowledgementBound();
        while (Clock::now() < deadline && ReceiveMore(Clock::now()) > 0) {
        }
    }

    // One receive until `deadline`: its data go to m_data, negotiation is answered at once.
    // The count of bytes received, 0 on time-out, -1 when the connection is gone.
    int ReceiveMore(Clock::time_point deadline) {
        std::vector<uint8_t> wire;
        const int got = m_socket.Receive(wire, deadline);
        if (got <= 0)
            return got;
        if (!m_telnet) {
            m_data.insert(m_data.end(), wire.begin(), wire.end());
            return got;
        }
        m_receiver.Receive(wire, m_data);
        const std::vector<uint8_t> answers = m_receiver.TakeAnswers();
        if (!answers.empty() && SendRaw(answers) < 0)
            return -1;
        for (const ComPortReply& reply : m_receiver.TakeComPortReplies())
            m_replies.push_back(reply.command);
        return got;
    }

    // Waits for the server's reply to each of `commands` until `deadline`: 1 when all came, 0
    // when the bound passed first (a server that does not answer one is not waited for
    // longer), -1 when the connection is gone. With `rateSentAt`, the rate's acknowledgement
    // sets the round trip.
    int AwaitReplies(std::vector<ComPortCommand> commands, Clock::time_point deadline,
                     const Clock::time_point* rateSentAt) {
        for (;;) {
            for (const uint8_t reply : std::exchange(m_replies, {})) {
                const auto found = std::ranges::find_if(commands, [&](ComPortCommand command) {
                    return static_cast<uint8_t>(command) + kServerReplyOffset == reply;
                });
                if (found == commands.end())
                    continue;
                if (rateSentAt != nullptr && *found == ComPortCommand::SetBaudRate)
                    m_roundTrip =
                        std::chrono::duration_cast<microseconds>(Clock::now() - *rateSentAt);
                commands.erase(found);
            }
            if (commands.empty())
                return 1;
            if (m_receiver.ComPortRefused() || Clock::now() >= deadline)
                return 0;
            if (ReceiveMore(deadline) < 0)
                return -1;
        }
    }

    NetSocket m_socket;
    bool m_telnet;
    int m_baud;
    TelnetReceiver m_receiver;
    std::vector<uint8_t> m_data;    // received data not yet read
    std::vector<uint8_t> m_replies; // COM-PORT-OPTION replies not yet awaited, by code
    microseconds m_roundTrip{};
};

// Name resolution takes no time-out: the connect runs on a thread of its own, and one not
// done by `deadline` is left to end unseen (its socket closed then) while the open fails.
NetSocket ConnectWithin(const NetworkAddress& address, Clock::time_point deadline, int& error) {
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        NetSocket socket;
        int error = 0;
    };
    const auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, host = address.host, port = address.port, deadline] {
        int connectError = 0;
        NetSocket socket = NetSocket::Connect(host, port, deadline, connectError);
        const std::lock_guard lock(attempt->mutex);
        attempt->socket = std::move(socket);
        attempt->error = connectError;
        attempt->finished = true;
        attempt->done.notify_one();
    }).detach();
    std::unique_lock lock(attempt->mutex);
    if (!attempt->done.wait_until(lock, deadline, [&] { return attempt->finished; })) {
        error = kConnectTimedOut;
        return {};
    }
    // A connect that ran out of time itself is told the same way.
    error = !attempt->socket && Clock::now() >= deadline ? kConnectTimedOut : attempt->error;
    return std::move(attempt->socket);
}

} // namespace

std::unique_ptr<PortBackend> OpenNetworkBackend(const NetworkAddress& address, int baud, int& error,
                                                std::string& device) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        const Clock::time_point attempt = Clock::now();
        NetSocket socket = ConnectWithin(address, start + kConnectTimeOut, error);
        if (socket) {
            const auto connectTime =
                std::chrono::duration_cast<microseconds>(Clock::now() - attempt);
            auto port = std::make_unique<NetworkPort>(std::move(socket), address.protocol, baud);
            if (port->Prepare(connectTime) == 1) {
                device = port->Description();
                return port;
            }
            error = kServerRefused;
        }
        // A server still closing the previous client's device refuses for a moment (ser2net
        // even stops listening); one that another client holds goes on refusing.
        if (error == kHostNotFound || error == kConnectTimedOut ||
            Clock::now() - start >= kRefusalRetries)
            return nullptr;
        std::this_thread::sleep_for(kRefusalRetryPause);
    }
}
