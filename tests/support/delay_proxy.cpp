#include "tests/support/delay_proxy.h"

#include "link/unique_fd.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Without this, Nagle's algorithm could hold small writes back and add to the configured delay.
void NoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// When the system would retransmit a segment lost on the connection `fd`.
Clock::duration RetransmissionTimeout(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || info.tcpi_rto == 0)
        return std::chrono::milliseconds(200); // Linux's least
    return std::chrono::microseconds(info.tcpi_rto);
}

// Bytes read from one side, to be written to the other once `due`.
struct Held {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
};

// The delay is the same for every chunk, so the queue is in order of `due` and its front is the
// next to send.
struct Direction {
    int from;
    int to;
    std::deque<Held> held;
    bool ended = false; // `from` closed: close `to` once everything held is written
};

} // namespace

DelayProxy::DelayProxy(uint16_t target, std::chrono::milliseconds delay, ProxyLoss loss,
                       int refusals)
    : m_target(target), m_delay(delay), m_loss(loss), m_refusals(refusals) {
    uint16_t port = 0;
    m_listener = ListenOnLoopback(port);
    if (m_listener < 0 || pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_port = port;
    m_thread = std::thread([this] { Serve(); });
}

DelayProxy::~DelayProxy() {
    m_stop = true;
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

void DelayProxy::Serve() {
    while (!m_stop) {
        std::array<pollfd, 2> fds{{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}}};
        // A wake-up goes back to the loop condition, where m_stop ends the thread.
        if (poll(fds.data(), fds.size(), -1) <= 0 || fds[1].revents != 0)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            Forward(client);
    }
}

namespace {

// A server side that says what ser2net says to a client it refuses, and closes. Its own end,
// `far`, stays open for reading so that what the client sent meanwhile is taken, unread, and
// the text reaches the client before the close.
UniqueFd RefusingServer(UniqueFd& far) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return {};
    UniqueFd near(pair[0]);
    far = UniqueFd(pair[1]);
    constexpr char kText[] = "Port already in use\r\n";
    if (send(far.Fd(), kText, sizeof kText - 1, MSG_NOSIGNAL) < 0 ||
        shutdown(far.Fd(), SHUT_WR) != 0)
        return {};
    return near;
}

UniqueFd ConnectedTo(uint16_t port) {
    UniqueFd server(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    if (!server ||
        connect(server.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return server;
}

} // namespace

void DelayProxy::Forward(int clientFd) {
    UniqueFd client(clientFd);
    UniqueFd refusing;
    const bool refused = m_connections++ < m_refusals;
    const UniqueFd server = refused ? RefusingServer(refusing) : ConnectedTo(m_target);
    if (!server)
        return;
    NoDelay(client.Fd());
    NoDelay(server.Fd());
    std::array<Direction, 2> directions{
        {{client.Fd(), server.Fd(), {}}, {server.Fd(), client.Fd(), {}}}};
    if (refused) {
        // The text and the close are known at once, and go out together when due: a busy
        // machine does not part them.
        std::vector<uint8_t> text(64);
        const ssize_t count = recv(server.Fd(), text.data(), text.size(), 0);
        text.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        directions[1].held.push_back({Clock::now() + m_delay, std::move(text)});
        directions[1].ended = true;
    }
    while (!m_stop) {
        Clock::time_point next = Clock::time_point::max();
        for (Direction& direction : directions) {
            while (!direction.held.empty() && direction.held.front().due <= Clock::now()) {
                const std::vector<uint8_t>& bytes = direction.held.front().bytes;
                // Blocking sockets: the test's volumes fit the socket buffers.
                if (send(direction.to, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0)
                    return;
                direction.held.pop_front();
            }
            if (direction.ended && direction.held.empty())
                return; // one side gone: the other is closed with it, as a reset would
            if (!direction.held.empty())
                next = std::min(next, direction.held.front().due);
        }
        std::array<pollfd, 3> fds{{{directions[0].ended ? -1 : client.Fd(), POLLIN, 0},
                                   {directions[1].ended ? -1 : server.Fd(), POLLIN, 0},
                                   {m_wake[0], POLLIN, 0}}};
        const int timeout =
            next == Clock::time_point::max()
                ? -1
                : static_cast<int>(std::max<long long>(
                      std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count(),
                      0));
        if (poll(fds.data(), fds.size(), timeout) < 0)
            continue;
        if (fds[2].revents != 0)
            return;
        for (std::size_t i = 0; i < directions.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            uint8_t chunk[4096];
            const ssize_t count = recv(fds[i].fd, chunk, sizeof chunk, 0);
            // A network delays segments but adds no delayed acknowledgement of its own:
            // the tool's end acknowledges, as the proxy does at once.
            const int on = 1;
            setsockopt(fds[i].fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            const bool lost = (i == 0 && m_loss == ProxyLoss::Requests) ||
                              (i == 1 && m_loss == ProxyLoss::Replies);
            // A lost segment comes again after the retransmission timeout; what follows it
            // waits behind it, as TCP delivers in order.
            Clock::time_point due = Clock::now() + m_delay;
            if (lost)
                due += RetransmissionTimeout(client.Fd());
            if (!directions[i].held.empty())
                due = std::max(due, directions[i].held.back().due);
            if (count <= 0)
                directions[i].ended = true;
            else
                directions[i].held.push_back({due, std::vector<uint8_t>(chunk, chunk + count)});
        }
    }
}
