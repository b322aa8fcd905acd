// The network backend's connection on POSIX sockets.

#include "net_socket.h"

#include "network_name.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Linux's TCP_RTO_MIN.
constexpr std::chrono::microseconds kMinimumRetransmission{200'000};

// Rounds up, so that 0.3 ms left waits 1 ms instead of spinning on zero waits. A passed deadline
// gives 0, a mere look; a negative number would make poll wait for ever.
int MillisecondsLeft(NetSocket::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - NetSocket::Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// poll on one descriptor until `deadline`, EINTR retried: 1 ready, 0 time-out, -1 failed.
int PollUntil(int fd, short events, short& revents, NetSocket::Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        // The time left is worked out anew on each retry, so signals cannot stretch the wait past
        // the deadline.
        const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        revents = entry.revents;
        return ready;
    }
}

// The numeric host of an address, for the traffic log.
std::string NumericHost(const sockaddr* address, socklen_t size) {
    char host[NI_MAXHOST];
    if (getnameinfo(address, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

// A non-blocking connect to one address by `deadline`: the descriptor, or -1 with `error`.
int ConnectOne(const addrinfo& address, NetSocket::Clock::time_point deadline, int& error) {
    const int fd = socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
            close(fd);
            return -1;
        }
        short revents = 0;
        const int ready = PollUntil(fd, POLLOUT, revents, deadline);
        int status = ETIMEDOUT;
        socklen_t size = sizeof status;
        if (ready > 0)
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &status, &size);
        if (status != 0) {
            error = status;
            close(fd);
            return -1;
        }
    }
    // Each frame is one send; it must leave at once, not wait for more. What comes is
    // acknowledged at once (see Receive).
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    return fd;
}

} // namespace

// Forgetting the handle makes a second Close harmless, as when the destructor runs on a socket
// that was moved from.
void NetSocket::Close() {
    if (m_handle != kNone)
        close(static_cast<int>(m_handle));
    m_handle = kNone;
}

NetSocket::Times NetSocket::MeasuredTimes(std::chrono::microseconds fallbackRoundTrip) const {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(Fd(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_rttvar) || info.tcpi_rto == 0)
        return EstimatedTimes(fallbackRoundTrip, kMinimumRetransmission);
    return {std::chrono::microseconds(info.tcpi_rtt), std::chrono::microseconds(info.tcpi_rto),
            true};
}

int NetSocket::Fd() const {
    return static_cast<int>(m_handle);
}

// Addresses are tried in the resolver's order against one shared deadline, so a silent first
// address can use up the time of the rest. When all fail, `error` is that of the last one tried.
NetSocket NetSocket::Connect(const std::string& host, uint16_t port, Clock::time_point deadline,
                             int& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name is looked up; ADDRCONFIG leaves out address
    // families this machine has no address for.
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    NetSocket socket;
    if (resolved != 0) {
        // EAI_SYSTEM means that the real cause is in errno.
        error = resolved == EAI_SYSTEM ? errno : kHostNotFound;
        return socket;
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
    error = kHostNotFound;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int fd = ConnectOne(*address, deadline, error);
        if (fd >= 0) {
            socket.m_handle = fd;
            socket.m_peer =
                NetworkEndpointText({{}, NumericHost(address->ai_addr, address->ai_addrlen), port});
            error = 0;
            break;
        }
        if (Clock::now() >= deadline)
            break;
    }
    return socket;
}

// A count below n means that the wait for room ended first; the bytes counted are already with the
// system, so sending the whole buffer again would repeat them.
int NetSocket::Send(const uint8_t* bytes, int n, Clock::time_point deadline) {
    int sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t count = send(Fd(), bytes + sent, static_cast<std::size_t>(n - sent),
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            sent += static_cast<int>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        short revents = 0;
        if (PollUntil(Fd(), POLLOUT, revents, deadline) <= 0)
            break;
        // A connection lost midway gives -1 even when some bytes went out before.
        if (revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
    }
    return sent;
}

int NetSocket::Receive(std::vector<uint8_t>& into, Clock::time_point deadline) {
    short revents = 0;
    const int ready = PollUntil(Fd(), POLLIN, revents, deadline);
    if (ready < 0 || (revents & POLLNVAL))
        return -1;
    if (ready == 0)
        return 0;
    uint8_t chunk[4096];
    for (;;) {
        const ssize_t count = recv(Fd(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (count > 0) {
            // A server that sends a reply in two pieces without TCP_NODELAY (ser2net: an
            // acknowledgement, then the data) holds the second until the first is
            // acknowledged: a delayed acknowledgement would add 40 ms. Linux forgets the
            // option as it goes, so it is set after each receive.
            const int on = 1;
            setsockopt(Fd(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            into.insert(into.end(), chunk, chunk + count);
            return static_cast<int>(count);
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        return -1; // closed (0) or reset
    }
}
