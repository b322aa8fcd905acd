#include "link/network_name.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkName, OnlyTheTwoSchemesAreNetworkNames) {
    for (const char* name : {"rfc2217://h:1", "tcp://h:1", "TCP://h:1", "Rfc2217://", "tcp://"})
        EXPECT_TRUE(IsNetworkPortName(name)) << name;
    // Near misses of the scheme: one slash, no slashes, another scheme, and a leading blank, which
    // is not trimmed.
    for (const char* name : {"COM3", "\\\\.\\COM3", "/dev/ttyUSB0", "tcp:/h:1", "udp://h:1",
                             "rfc2217:h:1", "", " tcp://h:1"})
        EXPECT_FALSE(IsNetworkPortName(name)) << name;
}

// The endpoint is a normalised form, not the input: port "0080" parses to 80 and is written as
// ":80". An IPv6 host loses its brackets in the address and gets them back in the endpoint, while
// "Box_7" keeps its case.
TEST(NetworkName, ValidNamesGiveProtocolHostAndPort) {
    const struct {
        const char* name;
        NetworkProtocol protocol;
        const char* host;
        uint16_t port;
        const char* endpoint;
    } rows[] = {
        {"rfc2217://127.0.0.1:4001", NetworkProtocol::Rfc2217, "127.0.0.1", 4001, "127.0.0.1:4001"},
        {"tcp://server-3.site.example:1", NetworkProtocol::RawTcp, "server-3.site.example", 1,
         "server-3.site.example:1"},
        {"TCP://Box_7:65535", NetworkProtocol::RawTcp, "Box_7", 65535, "Box_7:65535"},
        {"rfc2217://[::1]:2217", NetworkProtocol::Rfc2217, "::1", 2217, "[::1]:2217"},
        {"tcp://[fe80::1:2]:0080", NetworkProtocol::RawTcp, "fe80::1:2", 80, "[fe80::1:2]:80"},
        {"tcp://[::ffff:10.0.0.1]:502", NetworkProtocol::RawTcp, "::ffff:10.0.0.1", 502,
         "[::ffff:10.0.0.1]:502"},
        // A link-local address names the interface it is reached on.
        {"tcp://[fe80::1%eth0]:4001", NetworkProtocol::RawTcp, "fe80::1%eth0", 4001,
         "[fe80::1%eth0]:4001"},
        {"rfc2217://[fe80::a:b%12]:2217", NetworkProtocol::Rfc2217, "fe80::a:b%12", 2217,
         "[fe80::a:b%12]:2217"},
    };
    for (const auto& row : rows) {
        const NetworkNameParse parse = ParseNetworkPortName(row.name);
        // A failed parse has no fields worth comparing, so the first one ends the test and later
        // rows do not run.
        ASSERT_EQ(parse.error, NetworkNameError::None) << row.name;
        EXPECT_EQ(parse.address.protocol, row.protocol) << row.name;
        EXPECT_EQ(parse.address.host, row.host) << row.name;
        EXPECT_EQ(parse.address.port, row.port) << row.name;
        EXPECT_EQ(NetworkEndpointText(parse.address), row.endpoint) << row.name;
    }
}

// Where several reasons could fit, the row fixes which one wins: "[::1]" with nothing after it is
// NoPort, but "[::1]x4001" is BadPort, and a name without a scheme, such as "COM3", is NoHost.
TEST(NetworkName, BadNamesAreRefusedWithTheirReason) {
    const struct {
        const char* name;
        NetworkNameError error;
    } rows[] = {
        {"tcp://", NetworkNameError::NoHost},
        {"tcp://:4001", NetworkNameError::NoHost},
        {"tcp://[]:4001", NetworkNameError::NoHost},
        {"tcp://host", NetworkNameError::NoPort},
        {"tcp://host:", NetworkNameError::NoPort},
        {"rfc2217://[::1]", NetworkNameError::NoPort},
        {"tcp://host:0", NetworkNameError::BadPort},
        {"tcp://host:65536", NetworkNameError::BadPort},
        {"tcp://host:99999999999999999999", NetworkNameError::BadPort},
        {"tcp://host:-1", NetworkNameError::BadPort},
        {"tcp://host:+80", NetworkNameError::BadPort},
        {"tcp://host: 80", NetworkNameError::BadPort},
        {"tcp://host:80/", NetworkNameError::BadPort},
        {"tcp://host:4001x", NetworkNameError::BadPort},
        {"rfc2217://[::1]x4001", NetworkNameError::BadPort},
        {"tcp://::1:4001", NetworkNameError::UnbracketedIpv6},
        {"tcp://[::1:4001", NetworkNameError::UnclosedBracket},
        {"tcp://[host]:4001", NetworkNameError::BadHost},
        {"tcp://[1.2.3.4]:4001", NetworkNameError::BadHost},
        {"tcp://[fe80::1%]:4001", NetworkNameError::BadHost},
        {"tcp://[fe80::1%eth0%1]:4001", NetworkNameError::BadHost},
        {"tcp://[fe80::1%et h0]:4001", NetworkNameError::BadHost},
        {"tcp://[%eth0]:4001", NetworkNameError::BadHost},
        {"tcp://fe80::1%eth0:4001", NetworkNameError::UnbracketedIpv6},
        {"tcp://ho st:4001", NetworkNameError::BadHost},
        {"tcp://user@host:4001", NetworkNameError::BadHost},
        {"tcp://h\xC3\xA9:4001", NetworkNameError::BadHost},
        {"COM3", NetworkNameError::NoHost},
    };
    for (const auto& row : rows) {
        const NetworkNameParse parse = ParseNetworkPortName(row.name);
        EXPECT_EQ(parse.error, row.error) << row.name;
        EXPECT_STRNE(NetworkNameErrorText(parse.error), "") << row.name;
    }
    // 254 characters, where a DNS name in text form has at most 253. The port is valid, so the
    // refusal rests on the host.
    EXPECT_EQ(ParseNetworkPortName("tcp://" + std::string(254, 'a') + ":1").error,
              NetworkNameError::BadHost);
}

} // namespace
