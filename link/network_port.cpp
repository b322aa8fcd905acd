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
// A raw TCP server that refuses a client (another holds its port, or it still closes the
// device of the one before) accepts and closes at once, a line of text perhaps before: its
// close comes a round trip after the connect, a retransmission more when a segment was lost,
// and this much more for the server's own time.
constexpr milliseconds kRefusalTime{50};
// How long after the last byte of a server's text its close is waited for (a busy server's
// may come later: ConnectionEnded).
constexpr milliseconds kRefusalCloseGap{2};
// How long a refusing server is tried again, and the pause between tries.
constexpr milliseconds kRefusalRetries{300};
constexpr milliseconds kRefusalRetryPause{20};

std::string MillisecondsText(microseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(time.count()) / 1000.0);
    return text;
}

microseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<microseconds>(Clock::now() - start);
}

// What became of COM-PORT-OPTION commands sent to the server.
enum class Confirmation {
    Confirmed, // each acknowledged, the rate with the rate asked for
    Refused,   // the server does not do COM-PORT-OPTION (DONT, WONT)
    WrongRate, // it acknowledged another rate
    Missing,   // no acknowledgement within its bound
    Lost,      // the connection is gone
};

const char* ConfirmationText(Confirmation confirmation) {
    switch (confirmation) {
    case Confirmation::Refused:
        return "it refuses COM-PORT-OPTION";
    case Confirmation::WrongRate:
        return "it acknowledged another rate";
    case Confirmation::Missing:
        return "no acknowledgement";
    case Confirmation::Confirmed:
    case Confirmation::Lost:
        break;
    }
    return "";
}

NetSocket ConnectWithin(const NetworkAddress& address, Clock::time_point deadline, int& error);

class NetworkPort final : public PortBackend {
public:
    NetworkPort(NetSocket socket, const NetworkAddress& address, int baud)
        : m_socket(std::move(socket)), m_address(address),
          m_namedRfc2217(address.protocol == NetworkProtocol::Rfc2217), m_telnet(m_namedRfc2217),
          m_setsRates(m_namedRfc2217), m_baud(baud) {}

    // The round trip, as the system measured it at connect (the connect's own time where
    // it does not tell), and the retransmission timeout. RFC 2217: the server opens the
    // telnet negotiation; nothing is sent before it has, so that a raw server's line never
    // carries it. Then the greeting, the rate and 8-N-1 go in one piece, the first answer
    // gives the round trip through the server, and each acknowledgement is checked.
    // Raw TCP: nothing is waited for; a refusal is watched for beside the first requests.
    // 1 ready, 0 when the server closed the connection (at once: another client holds it).
    int Prepare(microseconds connectTime) {
        TakeTimes(connectTime);
        if (!m_telnet) {
            WatchForRefusal();
            return 1;
        }
        // The server's first bytes take a round trip, and a lost segment one retransmission.
        const Clock::time_point greetingDeadline =
            Clock::now() + kLongestRoundTrip + m_retransmission;
        while (!m_receiver.HeardTelnet() && m_data.empty() && Clock::now() < greetingDeadline)
            if (ReceiveMore(greetingDeadline) < 0)
                return 0;
        if (!m_receiver.HeardTelnet()) {
            // Silent, or data at once: no telnet server. Its bytes stay for the open's purge;
            // closed within the server's own time after them, the connection was refused by
            // a raw server (an rfc2217:// name that sends no negotiation is a fault of its
            // own: waiting here costs no port that works).
            const Clock::time_point closeBy = Clock::now() + kRefusalTime;
            int more = 0;
            while (!m_data.empty() && (more = ReceiveMore(closeBy)) > 0) {
            }
            if (more < 0)
                return 0;
            BecomeRaw(m_data.empty() ? "it opened no telnet negotiation"
                                     : "it sent data, not telnet");
            WatchForRefusal();
            return 1;
        }
        std::vector<uint8_t> request = m_receiver.Greeting();
        const std::vector<uint8_t> rate = EncodeSetBaudRate(static_cast<uint32_t>(m_baud));
        const std::vector<uint8_t> line = EncodeLineSettings();
        request.insert(request.end(), rate.begin(), rate.end());
        request.insert(request.end(), line.begin(), line.end());
        const Clock::time_point sent = Clock::now();
        m_timeAnswerFrom = sent;
        if (SendRaw(request) < 0)
            return 0;
        const Confirmation confirmation =
            AwaitConfirmation({ComPortCommand::SetBaudRate, ComPortCommand::SetDataSize,
                               ComPortCommand::SetParity, ComPortCommand::SetStopSize},
                              static_cast<uint32_t>(m_baud), sent + AcknowledgementBound());
        if (confirmation == Confirmation::Lost)
            return 0;
        m_timeAnswerFrom.reset(); // without any answer, the system's round trip stays
        if (confirmation != Confirmation::Confirmed) {
            m_setsRates = false;
            m_notSetWhy = ConfirmationText(confirmation);
        }
        return 1;
    }

    std::string Description() const {
        std::string text = m_socket.PeerText() + ", round trip " + MillisecondsText(m_roundTrip) +
                           ", retransmission " + MillisecondsText(m_retransmission);
        if (RatesRefused())
            text += ", the server " + std::string(kNoRfc2217Text) + " (" + m_notSetWhy + ")";
        else if (!m_setsRates)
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
        // Kept to be sent again should the server turn out to have refused the connection.
        const bool watched = WatchesRefusal();
        if (watched)
            m_sentWhileWatched.insert(m_sentWhileWatched.end(), wire.begin(), wire.end());
        int moved = m_socket.Send(wire.data(), static_cast<int>(wire.size()), deadline);
        if (moved < 0 && ConnectionEnded(true, !m_data.empty()))
            moved = static_cast<int>(wire.size()); // sent again on the new connection
        if (moved < 0) {
            sent = 0;
            return -1;
        }
        if (watched && WatchesRefusal())
            m_sentWhileWatched.resize(m_sentWhileWatched.size() - wire.size() +
                                      static_cast<std::size_t>(moved));
        sent = moved == static_cast<int>(wire.size()) ? n : DataBytesIn(bytes, n, moved);
        return sent;
    }

    int AwaitInput(std::vector<uint8_t>& bytes, Clock::time_point until) override {
        for (;;) {
            if (!m_data.empty()) {
                HandOver(bytes);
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
        // The read's own time runs anew from a request sent again on a new connection.
        const auto deadline = [&, entered = Clock::now()] {
            const Clock::time_point own = std::max(entered, m_sentAgainAt) + milliseconds(n) +
                                          milliseconds(100) + ExtraReplyTime();
            return until ? std::min(*until, own) : own;
        };
        received = 0;
        for (;;) {
            const int take = std::min(n - received, static_cast<int>(m_data.size()));
            if (take > 0)
                EndRefusalWatch();
            std::copy_n(m_data.begin(), take, buffer + received);
            m_data.erase(m_data.begin(), m_data.begin() + take);
            received += take;
            if (received == n)
                return n;
            // Checked on every pass: a server that never pauses must not hold the read.
            if (Clock::now() >= deadline())
                return received;
            if (ReceiveMore(deadline()) < 0)
                return -1;
        }
    }

    void Purge(std::vector<uint8_t>* dropped) override {
        // What arrived here, then the server's own queues. Its acknowledgement comes after
        // every byte it sent before it, so what comes until then is discarded as it comes:
        // the request that follows need not wait for it. A refusal seen here is left to the
        // next exchange: a purge as the port closes sends nothing again.
        ReceiveWhatIsHere(false);
        if (m_setsRates && m_acknowledgesPurges) {
            const uint8_t both = kPurgeBoth;
            if (SendRaw(EncodeComPortCommand(ComPortCommand::PurgeData, std::span(&both, 1))) >=
                0) {
                // Bound from the oldest one not acknowledged: purges asked for again and
                // again do not put off the end of the wait for it.
                if (m_purgesPending++ == 0)
                    m_purgeDeadline = Clock::now() + AcknowledgementBound();
            }
        }
        if (dropped != nullptr)
            dropped->insert(dropped->end(), m_data.begin(), m_data.end());
        m_data.clear();
    }

    void TakeArrived(std::vector<uint8_t>& bytes) override {
        ReceiveWhatIsHere();
        HandOver(bytes);
    }

    int ChangeRate(int baud, std::string& note) override {
        if (!m_setsRates)
            return 0;
        const Clock::time_point start = Clock::now();
        if (SendRaw(EncodeSetBaudRate(static_cast<uint32_t>(baud))) < 0)
            return -1;
        const Confirmation confirmation = AwaitConfirmation(
            {ComPortCommand::SetBaudRate}, static_cast<uint32_t>(baud),
            start + AcknowledgementBound());
        if (confirmation == Confirmation::Lost)
            return -1;
        if (confirmation != Confirmation::Confirmed) {
            // The rate the line runs at is the server's from here on.
            m_setsRates = false;
            m_notSetWhy = ConfirmationText(confirmation);
            note = m_socket.PeerText() + ", the server " + kNoRfc2217Text + " (" + m_notSetWhy +
                   ")";
            return 1;
        }
        m_baud = baud;
        note = m_socket.PeerText() + ", rate set by RFC 2217 in " + MillisecondsText(Since(start));
        return 1;
    }

    bool RateSetByServer() const override { return !m_setsRates; }
    bool ServerRefused() const override { return m_serverRefused; }
    bool RatesRefused() const override { return m_namedRfc2217 && !m_setsRates; }

    // What a reply takes beyond the serial line: the round trip, one retransmission of a
    // lost segment, and the server's packing; each within its bound.
    Clock::duration ExtraReplyTime() const override {
        return ExtraEchoTime() + m_retransmission;
    }

    Clock::duration ExtraEchoTime() const override {
        return std::min<microseconds>(m_roundTrip, kLongestRoundTrip) +
               std::max<microseconds>(
                   std::chrono::duration_cast<microseconds>(LineTime(kPackingCharacters)),
                   kShortestPackingAllowance);
    }

private:
    Clock::duration LineTime(int bytes) const {
        return microseconds(static_cast<long long>(bytes) * kBitsPerByte * 1'000'000 /
                            std::max(m_baud, 1));
    }

    // How long an acknowledgement may take: the round trip, a retransmission, the server's
    // own time; within the bounds of each.
    Clock::duration AcknowledgementBound() const {
        return std::min<microseconds>(m_roundTrip, kLongestRoundTrip) + m_retransmission +
               kServerActionTime;
    }

    // An rfc2217:// server that sets no rates: nothing of RFC 2217 is sent to it any more;
    // a server that opened no telnet negotiation is sent its data as they are.
    void BecomeRaw(const char* why) {
        m_telnet = false;
        m_setsRates = false;
        m_notSetWhy = why;
    }

    void TakeTimes(microseconds connectTime) {
        const NetSocket::Times times = m_socket.MeasuredTimes(connectTime);
        m_roundTrip = times.roundTrip;
        m_retransmission = std::min<microseconds>(times.retransmission, kLongestRetransmission);
    }

    // How long after the connect a refusing server's close may come: a round trip, a
    // retransmission and the server's own time.
    Clock::duration RefusalTime() const {
        return std::min<microseconds>(m_roundTrip, kLongestRoundTrip) + m_retransmission +
               kRefusalTime;
    }

    // A raw server's refusal is its close within the refusal time of the connect, after its
    // words and before any byte was read: until then, what is written is kept to be sent
    // again.
    void WatchForRefusal() {
        m_refusalWatchEnd = Clock::now() + RefusalTime();
        m_refusalTimeEnd = m_refusalWatchEnd;
        m_sentWhileWatched.clear();
        m_closedInWatch = false;
    }

    bool WatchesRefusal() {
        if (m_refusalWatchEnd && !m_closedInWatch && Clock::now() >= *m_refusalWatchEnd)
            EndRefusalWatch();
        return m_refusalWatchEnd.has_value();
    }

    void EndRefusalWatch() {
        m_refusalWatchEnd.reset();
        m_sentWhileWatched = {};
        m_closedInWatch = false;
    }

    // The connection ended, after the server's `words` (bytes not yet read) or without:
    // connected to again when that is a refusal and `connectAgain`; otherwise a close in
    // the watch stays a refusal for the next exchange to act on.
    bool ConnectionEnded(bool connectAgain, bool words) {
        if (!WatchesRefusal()) {
            // Bytes were read, so nothing is sent again; but a close within the refusal time
            // still tells a refusal whose words came apart from its close (a busy server),
            // where the probe found no unit: when the server still listens, unlike one
            // that went (stopped, killed), whose close is a lost line.
            if (m_refusalTimeEnd && Clock::now() < *m_refusalTimeEnd)
                m_serverRefused = StillListens();
            m_refusalTimeEnd.reset(); // told once
            return false;
        }
        if (!words && !m_closedInWatch) {
            // Closed without a word, as a server that went (stopped, crashed) closes: it may
            // have passed the request on, so nothing is sent again. It refused only if it
            // still listens.
            m_serverRefused = StillListens();
            m_refusalTimeEnd.reset();
            EndRefusalWatch();
            return false;
        }
        if (connectAgain)
            return ConnectAgainIfRefused();
        m_closedInWatch = true;
        return false;
    }

    // Whether the server accepts a connection, within the time its refusal may take; the
    // connection is closed at once, nothing sent on it.
    bool StillListens() const {
        int error = 0;
        return static_cast<bool>(ConnectWithin(m_address, Clock::now() + RefusalTime(), error));
    }

    void HandOver(std::vector<uint8_t>& bytes) {
        if (m_data.empty())
            return;
        EndRefusalWatch();
        bytes.insert(bytes.end(), m_data.begin(), m_data.end());
        m_data.clear();
    }

    // After the connection ended while the refusal was watched for: the server passed
    // nothing on, so it is connected to again, for as long as it goes on refusing, and sent
    // again what was written. False when it refused until the end (ServerRefused) or went.
    bool ConnectAgainIfRefused() {
        if (!WatchesRefusal())
            return false;
        m_data.clear(); // the server's own words
        if (!m_firstRefusal)
            m_firstRefusal = Clock::now();
        bool refused = true; // the connection that ended was accepted and closed at once
        while (Clock::now() - *m_firstRefusal < kRefusalRetries) {
            std::this_thread::sleep_for(kRefusalRetryPause);
            const Clock::time_point attempt = Clock::now();
            int error = 0;
            NetSocket socket = ConnectWithin(m_address, attempt + kConnectTimeOut, error);
            if (!socket) {
                // Not listening for a moment (ser2net while it closes a device) is waited
                // out; a server that stays away is a lost line, not a refusal.
                refused = false;
                if (error == kHostNotFound || error == kConnectTimedOut)
                    break;
                continue;
            }
            m_socket = std::move(socket);
            TakeTimes(Since(attempt));
            std::vector<uint8_t> again = std::move(m_sentWhileWatched);
            WatchForRefusal();
            m_sentWhileWatched = again;
            m_sentAgainAt = Clock::now();
            if (again.empty() || SendRaw(again) >= 0)
                return true;
            refused = true;
        }
        m_serverRefused = refused;
        m_refusalTimeEnd.reset();
        EndRefusalWatch();
        return false;
    }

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
    void ReceiveWhatIsHere(bool connectAgain = true) {
        const Clock::time_point deadline = Clock::now() + AcknowledgementBound();
        while (Clock::now() < deadline && ReceiveMore(Clock::now(), connectAgain) > 0) {
        }
    }

    // One receive until `deadline`: its data go to m_data, negotiation is answered at once.
    // The count of bytes received, 0 on time-out, -1 when the connection is gone. A refusal
    // is acted on (ConnectAgainIfRefused) where `connectAgain`.
    int ReceiveMore(Clock::time_point deadline, bool connectAgain = true) {
        std::vector<uint8_t> wire;
        int got = m_socket.Receive(wire, deadline);
        // A refusing server's text comes with its close: what comes in the watch is held
        // until the server has paused, for no more than the pause beyond `deadline`.
        const Clock::time_point holdEnd = std::max(deadline, Clock::now()) + kRefusalCloseGap;
        while (got > 0 && Clock::now() < holdEnd && WatchesRefusal()) {
            const int more =
                m_socket.Receive(wire, std::min(Clock::now() + kRefusalCloseGap, holdEnd));
            if (more == 0)
                break;
            if (more < 0) {
                if (ConnectionEnded(connectAgain, true))
                    return 0;
                if (m_serverRefused)
                    return -1;
                // No refusal: what came before the close is read before the loss is told.
                m_data.insert(m_data.end(), wire.begin(), wire.end());
                return got;
            }
            got += more;
        }
        if (got < 0)
            return ConnectionEnded(connectAgain, !m_data.empty()) ? 0 : -1;
        if (got == 0)
            return 0;
        if (m_timeAnswerFrom) {
            // The first answer to what was sent: the round trip through the server.
            m_roundTrip = Since(*m_timeAnswerFrom);
            m_timeAnswerFrom.reset();
        }
        if (!m_telnet) {
            m_data.insert(m_data.end(), wire.begin(), wire.end());
            return got;
        }
        std::vector<uint8_t> data;
        m_receiver.Receive(wire, data);
        const std::vector<uint8_t> answers = m_receiver.TakeAnswers();
        if (!answers.empty() && SendRaw(answers) < 0)
            return -1;
        // Data before a purge's acknowledgement were sent before the server purged.
        std::size_t keepFrom = 0;
        if (m_purgesPending > 0 && Clock::now() >= m_purgeDeadline) {
            // A server that does not acknowledge purges is not waited for, nor asked again:
            // every reply would be dropped as stale.
            m_purgesPending = 0;
            m_acknowledgesPurges = false;
        }
        for (ComPortReply& reply : m_receiver.TakeComPortReplies()) {
            if (m_purgesPending > 0 &&
                reply.command == static_cast<uint8_t>(ComPortCommand::PurgeData) +
                                     kServerReplyOffset) {
                --m_purgesPending;
                m_purgeDeadline = Clock::now() + AcknowledgementBound();
                keepFrom = reply.dataBefore;
                continue;
            }
            m_replies.push_back(std::move(reply));
        }
        if (m_purgesPending > 0)
            keepFrom = data.size();
        m_data.insert(m_data.end(), data.begin() + static_cast<std::ptrdiff_t>(keepFrom),
                      data.end());
        return got;
    }

    // Waits until `deadline` for the server's acknowledgement of each of `commands`, a
    // SET-BAUDRATE one carrying `rate`.
    Confirmation AwaitConfirmation(std::vector<ComPortCommand> commands, uint32_t rate,
                                   Clock::time_point deadline) {
        for (;;) {
            for (const ComPortReply& reply : std::exchange(m_replies, {})) {
                const auto found = std::ranges::find_if(commands, [&](ComPortCommand command) {
                    return static_cast<uint8_t>(command) + kServerReplyOffset == reply.command;
                });
                if (found == commands.end())
                    continue;
                if (*found == ComPortCommand::SetBaudRate && DecodeBaudRate(reply.value) != rate)
                    return Confirmation::WrongRate;
                commands.erase(found);
            }
            if (commands.empty())
                return Confirmation::Confirmed;
            if (m_receiver.ComPortRefused())
                return Confirmation::Refused;
            if (Clock::now() >= deadline)
                return Confirmation::Missing;
            if (ReceiveMore(deadline) < 0)
                return Confirmation::Lost;
        }
    }

    NetSocket m_socket;
    NetworkAddress m_address;
    bool m_namedRfc2217; // the port's name asks for RFC 2217
    bool m_telnet;       // the server speaks telnet: 0xFF doubled, negotiation answered
    bool m_setsRates;    // it confirmed the rates asked for (RFC 2217)
    const char* m_notSetWhy = "";
    int m_baud;
    TelnetReceiver m_receiver;
    std::vector<uint8_t> m_data;         // received data not yet read
    std::vector<ComPortReply> m_replies; // COM-PORT-OPTION replies not yet awaited
    int m_purgesPending = 0;             // purges sent whose acknowledgement has not come
    bool m_acknowledgesPurges = true;
    Clock::time_point m_purgeDeadline{}; // of the oldest purge not acknowledged
    std::optional<Clock::time_point> m_timeAnswerFrom; // the round trip is timed from here
    microseconds m_roundTrip{};
    microseconds m_retransmission{};
    std::optional<Clock::time_point> m_refusalWatchEnd; // a close before it is a refusal
    std::optional<Clock::time_point> m_refusalTimeEnd;  // the same, though bytes were read
    std::vector<uint8_t> m_sentWhileWatched;
    Clock::time_point m_sentAgainAt{};
    std::optional<Clock::time_point> m_firstRefusal;
    bool m_serverRefused = false;
    bool m_closedInWatch = false; // ended in the watch after the server's words, not yet made again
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
            auto port = std::make_unique<NetworkPort>(std::move(socket), address, baud);
            if (port->Prepare(Since(attempt)) == 1) {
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
