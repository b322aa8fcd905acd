// The network backend's connection on Winsock.

// SIO_TCP_INFO is declared for Windows 10 1703 and later; on an older system the call fails
// and the round trip is the connect's.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003 // NTDDI_WIN10_RS2
#endif

#include "net_socket.h"

#include "network_name.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <windows.h>

#include <mstcpip.h>

namespace {

// Windows' minimum retransmission timeout.
constexpr std::chrono::microseconds kMinimumRetransmission{300'000};

// Rounds up, so that 200 µs left becomes a wait of 1 ms and not a busy loop. The lower bound
// matters too: WSAPoll takes a negative time as no limit.
int MillisecondsLeft(NetSocket::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - NetSocket::Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

// Winsock is started once for the process, on the first connect.
bool StartWinsock() {
    // A local static is initialised once, even with several threads connecting. A failed start is
    // remembered as well, so later connects fail without another try.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// WSAPoll on one socket until `deadline`: 1 ready, 0 time-out, -1 failed.
int PollUntil(SOCKET handle, short events, short& revents, NetSocket::Clock::time_point deadline) {
    WSAPOLLFD entry{handle, events, 0};
    // One wait is enough here, without the retry after signals that POSIX needs.
    const int ready = WSAPoll(&entry, 1, MillisecondsLeft(deadline));
    revents = entry.revents;
    return ready == SOCKET_ERROR ? -1 : ready;
}

// The numeric host of an address, for the traffic log.
std::string NumericHost(const sockaddr* address, int size) {
    char host[NI_MAXHOST];
    if (getnameinfo(address, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

SOCKET ConnectOne(const addrinfo& address, NetSocket::Clock::time_point deadline, int& error) {
    const SOCKET handle = socket(address.ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (handle == INVALID_SOCKET) {
        error = WSAGetLastError();
        return INVALID_SOCKET;
    }
    u_long nonBlocking = 1;
    ioctlsocket(handle, FIONBIO, &nonBlocking);
    if (connect(handle, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        const int started = WSAGetLastError();
        if (started != WSAEWOULDBLOCK) {
            error = started;
            closesocket(handle);
            return INVALID_SOCKET;
        }
        short revents = 0;
        const int ready = PollUntil(handle, POLLWRNORM, revents, deadline);
        int status = WSAETIMEDOUT;
        int size = sizeof status;
        if (ready > 0)
            getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&status), &size);
        if (status != 0) {
            error = status;
            closesocket(handle);
            return INVALID_SOCKET;
        }
    }
    // Each frame is one send; it must leave at once, not wait for more.
    const BOOL on = TRUE;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // What comes is acknowledged at once: a server that sends a reply in two pieces without
    // TCP_NODELAY holds the second until the first is acknowledged (ignored where the
    // system does not offer it).
    TCP_ACK_FREQUENCY_PARAMETERS everySegment{1};
    DWORD returned = 0;
    WSAIoctl(handle, SIO_TCP_SET_ACK_FREQUENCY, &everySegment, sizeof everySegment, nullptr, 0,
             &returned, nullptr, nullptr);
    return handle;
}

} // namespace

// Safe to repeat: once the handle is kNone, as after a move, nothing is closed.
void NetSocket::Close() {
    if (m_handle != kNone)
        closesocket(static_cast<SOCKET>(m_handle));
    m_handle = kNone;
}

NetSocket::Times NetSocket::MeasuredTimes(std::chrono::microseconds fallbackRoundTrip) const {
    // SIO_TCP_INFO (Windows 10 1703 and later) tells the round trip but not the
    // retransmission timeout: that is estimated from it.
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD size = 0;
    if (WSAIoctl(static_cast<SOCKET>(m_handle), SIO_TCP_INFO, &version, sizeof version, &info,
                 sizeof info, &size, nullptr, nullptr) != 0 ||
        size < sizeof info)
        return EstimatedTimes(fallbackRoundTrip, kMinimumRetransmission);
    NetSocket::Times times =
        EstimatedTimes(std::chrono::microseconds(info.RttUs), kMinimumRetransmission);
    times.measured = true;
    return times;
}

int NetSocket::Fd() const {
    return -1;
}

NetSocket NetSocket::Connect(const std::string& host, uint16_t port, Clock::time_point deadline,
                             int& error) {
    NetSocket result;
    // Must come before getaddrinfo, which is itself a Winsock call and fails until the library is
    // started.
    if (!StartWinsock()) {
        error = WSASYSNOTREADY;
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        error = kHostNotFound;
        return result;
    }
    // Frees the address list on every way out; the peer's text is made inside the loop, while the
    // list still exists.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
    // Remains only if the list is empty, as each failed ConnectOne writes its own error over it.
    error = kHostNotFound;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const SOCKET handle = ConnectOne(*address, deadline, error);
        if (handle != INVALID_SOCKET) {
            // The header keeps the handle as a signed integer to stay free of Winsock types; each
            // use casts it back to SOCKET.
            result.m_handle = static_cast<intptr_t>(handle);
            result.m_peer = NetworkEndpointText(
                {{}, NumericHost(address->ai_addr, static_cast<int>(address->ai_addrlen)), port});
            error = 0;
            break;
        }
        // Once time is up, further addresses would get no wait at all, so the last error stands.
        if (Clock::now() >= deadline)
            break;
    }
    return result;
}

// Sends what fits, waits for room and goes on: of 1000 bytes, 600 may go at once and 400 after a
// wait. If the wait ends without room, the result is 600, not -1.
int NetSocket::Send(const uint8_t* bytes, int n, Clock::time_point deadline) {
    const SOCKET handle = static_cast<SOCKET>(m_handle);
    int sent = 0;
    while (sent < n) {
        const int count = send(handle, reinterpret_cast<const char*>(bytes + sent), n - sent, 0);
        if (count > 0) {
            sent += count;
            continue;
        }
        // Only a full send buffer leads to the wait below; other errors mean that the connection
        // is gone.
        if (count == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)
            return -1;
        short revents = 0;
        if (PollUntil(handle, POLLWRNORM, revents, deadline) <= 0)
            break;
        // A connection lost during the wait gives -1, and the count of bytes already sent is
        // dropped.
        if (revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
    }
    return sent;
}

// At most 4096 bytes are taken per call, and `into` keeps what it already held. More data waits
// for the next call.
int NetSocket::Receive(std::vector<uint8_t>& into, Clock::time_point deadline) {
    const SOCKET handle = static_cast<SOCKET>(m_handle);
    short revents = 0;
    const int ready = PollUntil(handle, POLLRDNORM, revents, deadline);
    // A hang-up is left for recv to report, since data that came before it can still be read.
    if (ready < 0 || (revents & POLLNVAL))
        return -1;
    if (ready == 0)
        return 0;
    char chunk[4096];
    const int count = recv(handle, chunk, sizeof chunk, 0);
    if (count > 0) {
        into.insert(into.end(), chunk, chunk + count);
        return count;
    }
    // Nothing there despite the poll counts as a time-out, not as a lost connection.
    if (count == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    return -1; // closed (0) or reset
}
