#include "network_name.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct Scheme {
    std::string_view prefix;
    NetworkProtocol protocol;
};
constexpr std::array kSchemes{Scheme{"rfc2217://", NetworkProtocol::Rfc2217},
                              Scheme{"tcp://", NetworkProtocol::RawTcp}};
constexpr std::size_t kLongestHost = 253; // the longest DNS name

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The pointer is into kSchemes and stays valid for the whole run; null means no prefix matched.
// Neither prefix begins the other, so the order of the table does not matter.
const Scheme* SchemeOf(std::string_view name) {
    for (const Scheme& scheme : kSchemes)
        if (StartsWithNoCase(name, scheme.prefix))
            return &scheme;
    return nullptr;
}

// True for empty text, so callers test for emptiness themselves. The cast matters: the character
// functions are undefined for a negative char.
bool AllOf(std::string_view text, bool (*allowed)(unsigned char)) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return allowed(static_cast<unsigned char>(c)); });
}

bool HostNameChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

bool Ipv6Char(unsigned char c) {
    return std::isxdigit(c) || c == ':' || c == '.';
}

// An interface name or number after '%' (a link-local address's zone: "fe80::1%eth0").
bool ZoneChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
}

constexpr std::size_t kLongestZone = 64;

// "fe80::1" or "fe80::1%eth0": address characters, then at most one zone.
bool Ipv6Host(std::string_view host) {
    const std::size_t percent = host.find('%');
    const std::string_view address = host.substr(0, percent);
    if (address.find(':') == std::string_view::npos || !AllOf(address, Ipv6Char))
        return false;
    if (percent == std::string_view::npos)
        return true;
    const std::string_view zone = host.substr(percent + 1);
    return !zone.empty() && zone.size() <= kLongestZone && AllOf(zone, ZoneChar);
}

// The port number of decimal text, 0 when it is no port.
uint16_t PortNumber(std::string_view text) {
    // Five digits at most keep the sum below 100000, so it cannot overflow; "70000" gets through
    // here and is refused by the range test at the end. "0" yields 0 as well, so port zero counts
    // as no port.
    if (text.empty() || text.size() > 5 ||
        !AllOf(text, [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    unsigned value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

NetworkNameParse Failed(NetworkNameError error) {
    return {error, {}};
}

} // namespace

bool IsNetworkPortName(std::string_view name) {
    return SchemeOf(name) != nullptr;
}

NetworkNameParse ParseNetworkPortName(std::string_view name) {
    const Scheme* scheme = SchemeOf(name);
    if (scheme == nullptr)
        return Failed(NetworkNameError::NoHost);
    std::string_view rest = name.substr(scheme->prefix.size());
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return Failed(NetworkNameError::UnclosedBracket);
        // For "[::1]:4001" the bracket closes at 4: the host is the three characters "::1", and
        // ":4001" remains for the port.
        host = rest.substr(1, close - 1);
        if (host.empty())
            return Failed(NetworkNameError::NoHost);
        if (!Ipv6Host(host))
            return Failed(NetworkNameError::BadHost);
        rest.remove_prefix(close + 1);
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        // Tested before the empty host, so a bare "::1" gets the hint about brackets and not "no
        // host".
        if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos)
            return Failed(NetworkNameError::UnbracketedIpv6);
        if (host.empty())
            return Failed(NetworkNameError::NoHost);
        if (!AllOf(host, HostNameChar) || host.size() > kLongestHost)
            return Failed(NetworkNameError::BadHost);
        // With no colon the whole text was the host, and emptying the rest makes the next test
        // report NoPort.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
    }
    // What remains must be a colon and at least one character. Nothing or a lone ":" is NoPort;
    // "[::1]4001", with no colon after the bracket, is BadPort.
    if (rest.size() <= 1 || rest.front() != ':')
        return Failed(rest.empty() || rest == ":" ? NetworkNameError::NoPort
                                                  : NetworkNameError::BadPort);
    const uint16_t port = PortNumber(rest.substr(1));
    if (port == 0)
        return Failed(NetworkNameError::BadPort);
    // The host is copied, so the result does not depend on the caller's text.
    return {NetworkNameError::None, {scheme->protocol, std::string(host), port}};
}

const char* NetworkNameErrorText(NetworkNameError error) {
    switch (error) {
    case NetworkNameError::None:
        return "";
    case NetworkNameError::NoHost:
        return "no host before the port";
    case NetworkNameError::BadHost:
        return "the host is not a host name or an IP address";
    case NetworkNameError::UnbracketedIpv6:
        return "an IPv6 address must be written in brackets, as [::1]";
    case NetworkNameError::UnclosedBracket:
        return "the bracket around the IPv6 address is not closed";
    case NetworkNameError::NoPort:
        return "no port: write HOST:PORT";
    case NetworkNameError::BadPort:
        return "the port must be a number from 1 to 65535";
    }
    return "";
}

std::string NetworkEndpointText(const NetworkAddress& address) {
    // Only the IPv6 hosts accepted above contain a colon; brackets keep its colons apart from the
    // port's. The protocol is not written, so the text has no scheme.
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}
