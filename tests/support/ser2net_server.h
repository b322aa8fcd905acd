#pragma once
// ser2net, the serial device server installations use, in front of one device, started by a
// test on 127.0.0.1: one RFC 2217 (telnet) port, one raw TCP port and one plain telnet port
// (which refuses COM-PORT-OPTION), all on free ports.

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <cstdint>
#include <memory>
#include <string>

// How ser2net packs the device's bytes: by its default, it sends once the line has been idle
// for two character times; without, as soon as they come.
enum class Ser2NetPacking { Default, None };

class Ser2NetServer {
public:
    // Writes the configuration for `device` (a pseudo-terminal's path) and starts ser2net in
    // the foreground; Started() tells whether the ports then accept connections.
    // `rawBanner`: what the raw TCP port says to each client as it connects.
    explicit Ser2NetServer(const std::string& device,
                           Ser2NetPacking packing = Ser2NetPacking::Default,
                           const std::string& rawBanner = {});
    ~Ser2NetServer(); // Stop()
    Ser2NetServer(const Ser2NetServer&) = delete;
    Ser2NetServer& operator=(const Ser2NetServer&) = delete;

    bool Started() const { return m_started; }
    // Ends ser2net by its pid and waits for it: its connections close.
    void Stop();

    uint16_t Rfc2217Port() const { return m_rfc2217Port; }
    uint16_t RawPort() const { return m_rawPort; }
    uint16_t TelnetPort() const { return m_telnetPort; }
    std::string Rfc2217Name() const; // "rfc2217://127.0.0.1:PORT"
    std::string RawName() const;     // "tcp://127.0.0.1:PORT"
    // The configuration it was started with, for a failing test to show.
    const std::string& Config() const { return m_config; }

private:
    bool Start(const std::string& device, Ser2NetPacking packing, const std::string& rawBanner);

    ScratchDir m_dir{"ser2net"};
    uint16_t m_rfc2217Port = 0;
    uint16_t m_rawPort = 0;
    uint16_t m_telnetPort = 0;
    std::string m_config;
    std::unique_ptr<ChildProcess> m_process;
    bool m_started = false;
};

// The YAML configuration of ser2net 4.3 for the three ports in front of `device`.
std::string Ser2NetConfig(const std::string& device, uint16_t rfc2217Port, uint16_t rawPort,
                          uint16_t telnetPort, Ser2NetPacking packing,
                          const std::string& rawBanner = {});
