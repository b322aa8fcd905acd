#pragma once
// Port names of serial device servers: "rfc2217://HOST:PORT" and "tcp://HOST:PORT", the host
// a name, an IPv4 address or an IPv6 address in brackets ("tcp://[::1]:4001"), a link-local
// one with its zone ("tcp://[fe80::1%eth0]:4001").

#include <cstdint>
#include <string>
#include <string_view>

enum class NetworkProtocol { Rfc2217, RawTcp };

struct NetworkAddress {
    NetworkProtocol protocol = NetworkProtocol::Rfc2217;
    std::string host; // without brackets
    uint16_t port = 0;
};

// Why a name that starts like a network port is none.
enum class NetworkNameError {
    None,
    NoHost,          // "tcp://:4001"
    BadHost,         // characters no host name or address has
    UnbracketedIpv6, // "tcp://::1:4001"
    UnclosedBracket, // "tcp://[::1:4001"
    NoPort,          // "tcp://host" or "tcp://host:"
    BadPort,         // not a decimal number from 1 to 65535
};

struct NetworkNameParse {
    NetworkNameError error = NetworkNameError::None;
    NetworkAddress address; // meaningful when error is None
};

// True when `name` starts with "rfc2217://" or "tcp://" (in any case): a network port name,
// valid or not, never a device path.
bool IsNetworkPortName(std::string_view name);

// The address of a name that IsNetworkPortName accepts. Any text gives a defined result.
NetworkNameParse ParseNetworkPortName(std::string_view name);

// One English line saying what is wrong, e.g. "the port must be a number from 1 to 65535".
const char* NetworkNameErrorText(NetworkNameError error);

// "HOST:PORT", the IPv6 host in brackets, for messages and the traffic log.
std::string NetworkEndpointText(const NetworkAddress& address);

// What is said, once, of an rfc2217:// port whose server does not confirm the rates it is
// asked for, after "the server at HOST:PORT ".
inline constexpr const char* kNoRfc2217Text =
    "does not set rates (no RFC 2217): use tcp:// and set the rate on the server";
