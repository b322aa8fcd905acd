/*
 * Serves one telnet client on a thread of its own and relays it to a raw TCP line, answering
 * COM-PORT commands as the chosen fault dictates. Serve waits for the client and connects the
 * line; Relay then polls both sides and the wake pipe until one closes, a send fails or the
 * destructor writes to the pipe. TelnetParser splits what the client sends: data goes down the
 * line, while negotiation and commands are answered here. Line bytes go back with telnet escaping
 * added.
 */
#include "tests/support/faulty_rfc2217_server.h"

#include "link/unique_fd.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <array>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kComPort = 44;
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kPurgeData = 12;
constexpr int kScanRateCount = 7;

// An empty vector counts as sent, so callers need not test for it. A partial send counts as
// failure. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
// test process.
bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    return bytes.empty() || send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                static_cast<ssize_t>(bytes.size());
}

// The client's stream, a byte at a time: data, negotiation and subnegotiations.
class TelnetParser {
public:
    enum class Got { Nothing, Data, Verb, Sub };
    // Reports an item on the byte that completes it, so the caller must read the public fields
    // before the next call. The state outlives a call, and a command split over two reads is still
    // recognised. For example, 255 255 yields one data byte 255, and 255 251 44 yields Verb with
    // `verb` 251 and `option` 44.
    Got Take(uint8_t byte) {
        switch (m_state) {
        case 0: // data
            if (byte != kIac) {
                data = byte;
                return Got::Data;
            }
            m_state = 1;
            return Got::Nothing;
        case 1: // after IAC
            if (byte == kIac) {
                m_state = 0;
                data = byte;
                return Got::Data;
            }
            if (byte == kSb) {
                sub.clear();
                m_state = 3;
            } else if (byte >= kWill) {
                // IAC and SB are handled above, so this leaves 251 to 254, the four verbs that an
                // option byte follows. Lower commands have no option and are dropped.
                verb = byte;
                m_state = 2;
            } else {
                m_state = 0;
            }
            return Got::Nothing;
        case 2: // option of a verb
            option = byte;
            m_state = 0;
            return Got::Verb;
        case 3: // inside SB
            if (byte == kIac)
                m_state = 4;
            else
                sub.push_back(byte);
            return Got::Nothing;
        default: // IAC inside SB
            // A doubled IAC stands for one value byte of 255, and SE completes the subnegotiation.
            // Any other byte abandons it and returns to plain data.
            if (byte == kIac) {
                sub.push_back(byte);
                m_state = 3;
                return Got::Nothing;
            }
            m_state = 0;
            return byte == kSe ? Got::Sub : Got::Nothing;
        }
    }
    uint8_t data = 0, verb = 0, option = 0;
    std::vector<uint8_t> sub;

private:
    int m_state = 0;
};

// Builds a server's acknowledgement, whose code is the client's command plus 100. Bytes of 255 in
// the value are doubled so that they are not taken for IAC. Command 1 with the value 0 0 75 0
// becomes 255 250 44 101 0 0 75 0 255 240.
std::vector<uint8_t> Reply(uint8_t command, std::vector<uint8_t> value) {
    std::vector<uint8_t> out{kIac, kSb, kComPort, static_cast<uint8_t>(command + 100)};
    for (const uint8_t byte : value) {
        out.push_back(byte);
        if (byte == kIac)
            out.push_back(kIac);
    }
    out.insert(out.end(), {kIac, kSe});
    return out;
}

} // namespace

FaultyRfc2217Server::FaultyRfc2217Server(uint16_t line, Rfc2217Fault fault)
    : m_line(line), m_fault(fault) {
    uint16_t port = 0;
    m_listener = ListenOnLoopback(port);
    if (m_listener < 0 || pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_port = port;
    // The thread starts last, once the listener and the pipe it polls exist. After an early return
    // the port stays 0 and there is nothing to join.
    m_thread = std::thread([this] { Serve(); });
}

FaultyRfc2217Server::~FaultyRfc2217Server() {
    // The byte is not read by the thread, so the pipe stays readable and ends whichever poll comes
    // next, in Serve or in Relay. The join has to come before the descriptors are closed, as the
    // thread still polls them.
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = write(m_wake[1], &byte, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            close(fd);
}

void FaultyRfc2217Server::Serve() {
    std::array<pollfd, 2> fds{{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}}};
    // Polling before the accept lets the destructor end the thread even when no client ever
    // connects.
    if (poll(fds.data(), fds.size(), -1) <= 0 || fds[1].revents != 0)
        return;
    const UniqueFd client(accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
    const UniqueFd line = KeptConnection(m_line);
    if (client && line)
        Relay(client.Fd(), line.Fd());
}

void FaultyRfc2217Server::Relay(int client, int line) {
    // As ser2net does, the server opens the negotiation; COM-PORT-OPTION is the client's to ask.
    if (m_fault != Rfc2217Fault::Silent &&
        !SendAll(client, {kIac, kWill, 3, kIac, kDo, 3, kIac, kWill, 0, kIac, kDo, 0}))
        return;
    // Muting stops only what goes to the client. Its data still reaches the line, and the line is
    // still read, so its bytes do not pile up.
    bool mute = m_fault == Rfc2217Fault::Silent; // sends nothing to the client
    std::optional<std::pair<Clock::time_point, std::vector<uint8_t>>> late;
    bool acknowledgedOnce = false;
    TelnetParser parser;
    for (;;) {
        int timeout = -1;
        // Rounding up keeps poll from waking just before the deadline and spinning with a timeout
        // of 0. A deadline already past gives 0 instead of a negative value, which would wait
        // without limit.
        if (late)
            timeout = static_cast<int>(std::max<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(late->first - Clock::now()).count(),
                0));
        std::array<pollfd, 3> fds{
            {{client, POLLIN, 0}, {line, POLLIN, 0}, {m_wake[0], POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), timeout) < 0 || fds[2].revents != 0)
            return;
        // Tested after every wake, not only after a timeout, so steady traffic cannot put the late
        // answer off.
        if (late && Clock::now() >= late->first) {
            if (!SendAll(client, late->second))
                return;
            late.reset();
            acknowledgedOnce = true;
            mute = true; // and then nothing more
        }
        uint8_t chunk[4096];
        if (fds[1].revents != 0) {
            const ssize_t count = recv(line, chunk, sizeof chunk, 0);
            if (count <= 0)
                return;
            std::vector<uint8_t> out;
            for (ssize_t i = 0; i < count; ++i) {
                out.push_back(chunk[i]);
                if (chunk[i] == kIac)
                    out.push_back(kIac);
            }
            if (!mute && !SendAll(client, out))
                return;
        }
        if (fds[0].revents == 0)
            continue;
        const ssize_t count = recv(client, chunk, sizeof chunk, 0);
        if (count <= 0)
            return;
        // Both are gathered over the whole chunk and sent after the loop, so several commands read
        // together get their answers in one send.
        std::vector<uint8_t> data;
        std::vector<uint8_t> answer;
        for (ssize_t i = 0; i < count; ++i) {
            switch (parser.Take(chunk[i])) {
            case TelnetParser::Got::Nothing:
                break;
            case TelnetParser::Got::Data:
                data.push_back(parser.data);
                break;
            case TelnetParser::Got::Verb:
                // DO or DONT for options 0 and 3 responds to the greeting's own offers and gets no
                // reply. For other options either verb is answered with WONT.
                if (parser.option == kComPort && parser.verb == kWill)
                    answer.insert(answer.end(),
                                  {kIac, m_fault == Rfc2217Fault::DontComPort ? kDont : kDo,
                                   kComPort});
                else if (parser.verb == kWill || parser.verb == kWont)
                    break; // answers to the greeting
                else if (parser.option != 0 && parser.option != 3)
                    answer.insert(answer.end(), {kIac, kWont, parser.option});
                break;
            case TelnetParser::Got::Sub: {
                // The first byte is the option and the second the command; the rest is the value,
                // which may be empty.
                if (parser.sub.size() < 2 || parser.sub[0] != kComPort)
                    break;
                const uint8_t command = parser.sub[1];
                if (command == kSetBaudRate)
                    ++m_rateRequests;
                std::vector<uint8_t> value(parser.sub.begin() + 2, parser.sub.end());
                // Stays empty, and so adds nothing to the answer, for faults that acknowledge no
                // command here. The rate counter was raised just above, so the seventh rate
                // request is still acknowledged; from the eighth on, other commands go unanswered
                // too.
                std::vector<uint8_t> reply;
                if (m_fault == Rfc2217Fault::WrongRate && command == kSetBaudRate)
                    reply = Reply(command, {0x00, 0x00, 0x4B, 0x00}); // 19200
                else if ((m_fault == Rfc2217Fault::NoPurgeAcknowledgement &&
                          command != kPurgeData) ||
                         m_fault == Rfc2217Fault::WrongRate ||
                         (m_fault == Rfc2217Fault::StopsAfterTheScanRates &&
                          m_rateRequests <= kScanRateCount))
                    reply = Reply(command, value);
                answer.insert(answer.end(), reply.begin(), reply.end());
                // The first command sets the deadline and later ones join the same batch without
                // moving it: commands at 0 and 20 ms are both acknowledged at 490 ms. Once the
                // batch has gone, no new one is started.
                if (m_fault == Rfc2217Fault::OneLateAcknowledgement && !acknowledgedOnce) {
                    // The open's rate and line settings, all at once and late.
                    if (!late)
                        late.emplace(Clock::now() + std::chrono::milliseconds(490),
                                     std::vector<uint8_t>{});
                    reply = Reply(command, value);
                    late->second.insert(late->second.end(), reply.begin(), reply.end());
                }
                break;
            }
            }
        }
        // The line is written first and regardless of `mute`, so the device gets the client's data
        // even from a server that answers nothing.
        if (!SendAll(line, data) || (!mute && !SendAll(client, answer)))
            return;
    }
}
