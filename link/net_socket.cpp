// The parts of the network backend's connection that are the same on every platform.

#include "net_socket.h"

#include <algorithm>
#include <utility>

NetSocket::Times EstimatedTimes(std::chrono::microseconds roundTrip,
                                std::chrono::microseconds minimumRetransmission) {
    // The factor 3 takes over once the round trip exceeds a third of the minimum: at 200 ms, a 50
    // ms trip gives 200 ms, a 100 ms trip 300 ms.
    return {roundTrip, std::max(minimumRetransmission, 3 * roundTrip), false};
}

NetSocket::~NetSocket() {
    Close();
}

NetSocket::NetSocket(NetSocket&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)), m_peer(std::move(other.m_peer)) {}

NetSocket& NetSocket::operator=(NetSocket&& other) noexcept {
    if (this != &other) {
        Close();
        // The source is left with kNone, so its destructor closes nothing.
        m_handle = std::exchange(other.m_handle, kNone);
        m_peer = std::move(other.m_peer);
    }
    return *this;
}
