#pragma once
// One TCP connection of the network backend, on the platform's sockets (net_socket_posix.cpp,
// net_socket_win.cpp; net_socket.cpp holds what they share). Internal to the link.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The error of a connect whose host name did not resolve, and of a server that closed the
// connection at once (another client holds its port); others are the system's codes.
inline constexpr int kHostNotFound = 0x10000;
inline constexpr int kServerRefused = 0x10001;
// The error of a network port name that names no address (network_name.h).
inline constexpr int kBadAddress = 0x10002;
// The error of a connect, name resolution included, that was not done within its time.
inline constexpr int kConnectTimedOut = 0x10003;

class NetSocket {
public:
    using Clock = std::chrono::steady_clock;

    NetSocket() = default;
    ~NetSocket(); // closes
    NetSocket(NetSocket&& other) noexcept;
    NetSocket& operator=(NetSocket&& other) noexcept;
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    // Resolves `host` (IPv4 and IPv6) and connects to the first address that answers, all
    // by `deadline`, with TCP_NODELAY. An unconnected socket with `error` set otherwise.
    static NetSocket Connect(const std::string& host, uint16_t port, Clock::time_point deadline,
                             int& error);

    explicit operator bool() const { return m_handle != kNone; }

    // Sends all n bytes, waiting for room until `deadline`: the count sent, or -1 when the
    // connection is closed or reset.
    int Send(const uint8_t* bytes, int n, Clock::time_point deadline);
    // Waits until bytes come or `deadline` passes and appends what came (a deadline in the
    // past only takes what is there): the count, 0 on time-out, or -1 when the connection
    // is closed or reset.
    int Receive(std::vector<uint8_t>& into, Clock::time_point deadline);

    // The system's own estimate of the connection's round trip and of the time after which
    // it retransmits a lost segment. Where the system tells neither, `measured` is false
    // and the retransmission is the platform's documented minimum (Linux 200 ms, Windows
    // 300 ms) or three round trips, whichever is longer, of `fallbackRoundTrip`.
    struct Times {
        std::chrono::microseconds roundTrip{};
        std::chrono::microseconds retransmission{};
        bool measured = false;
    };
    Times MeasuredTimes(std::chrono::microseconds fallbackRoundTrip) const;

    // The address connected to, numeric: "127.0.0.1:4001", "[::1]:4001".
    const std::string& PeerText() const { return m_peer; }
    // The POSIX descriptor, or -1 on a platform without one.
    int Fd() const;

private:
    static constexpr intptr_t kNone = -1;
    void Close();

    intptr_t m_handle = kNone;
    std::string m_peer;
};

// The times of a connection whose system tells none: `roundTrip` as measured otherwise, and
// the longer of `minimumRetransmission` and three round trips.
NetSocket::Times EstimatedTimes(std::chrono::microseconds roundTrip,
                                std::chrono::microseconds minimumRetransmission);
