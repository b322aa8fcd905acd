#pragma once
// The network backend: a port on a serial device server, RFC 2217 or raw TCP. Internal to
// the link; the front opens it for the names of network_name.h.

#include "network_name.h"
#include "port_backend.h"

#include <memory>
#include <string>

// How long a connect may take, resolution included.
inline constexpr std::chrono::milliseconds kConnectTimeOut{2000};
// What a server may add to a reply while it collects the serial bytes into one packet: it
// sends once the line has been idle for a few character times (ser2net: two).
inline constexpr int kPackingCharacters = 3;
inline constexpr std::chrono::milliseconds kShortestPackingAllowance{2};

// The bounds of every wait on a network port. A round trip beyond kLongestRoundTrip and a
// retransmission timeout beyond kLongestRetransmission are allowed for up to these, no more:
// a slower network fails the exchange rather than holding the tool.
inline constexpr std::chrono::milliseconds kLongestRoundTrip{1000};
inline constexpr std::chrono::milliseconds kLongestRetransmission{1000};
// How long an RFC 2217 server may take to act on a command (to set a rate) beyond the network.
inline constexpr std::chrono::milliseconds kServerActionTime{500};

// Connects to `address` and prepares the line at `baud`, 8-N-1 (RFC 2217: set on the server
// and acknowledged; raw TCP: the server's own). An rfc2217:// server that does not open the
// telnet negotiation, refuses COM-PORT-OPTION or does not acknowledge the rate asked for
// with that rate is sent nothing of RFC 2217 and keeps its own rate, as raw TCP does
// (PortBackend::RatesRefused). `device` tells what was connected to, for
// the traffic log: the numeric address and the measured round trip. Nothing, with `error`
// set (a system code, or net_socket.h's kHostNotFound or kServerRefused), otherwise.
std::unique_ptr<PortBackend> OpenNetworkBackend(const NetworkAddress& address, int baud, int& error,
                                                std::string& device);
