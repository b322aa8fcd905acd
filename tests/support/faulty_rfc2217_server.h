#pragma once
// Serial device servers that speak telnet but do not do what an rfc2217:// name promises, on
// 127.0.0.1, in front of a raw TCP port that carries the device's line (ser2net's): what the
// tool sends as data reaches the device, so a test sees every byte that went down the line.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

enum class Rfc2217Fault {
    DontComPort,            // answers WILL COM-PORT-OPTION with DONT
    NoAcknowledgement,      // agrees to COM-PORT-OPTION, acknowledges no command
    WrongRate,              // acknowledges every SET-BAUDRATE with 19200
    OneLateAcknowledgement, // the open's commands after 490 ms, then sends nothing more
    Silent,                 // accepts the connection and never sends a byte
    StopsAfterTheScanRates, // acknowledges as asked the first seven rates, then no command
    NoPurgeAcknowledgement, // acknowledges every command as asked but PURGE-DATA
};

class FaultyRfc2217Server {
public:
    // Listens on a free port and serves one client, forwarding its data to 127.0.0.1:`line`
    // and the line's bytes back. Port() is 0 when it could not listen.
    FaultyRfc2217Server(uint16_t line, Rfc2217Fault fault);
    ~FaultyRfc2217Server(); // ends the connection and the thread
    FaultyRfc2217Server(const FaultyRfc2217Server&) = delete;
    FaultyRfc2217Server& operator=(const FaultyRfc2217Server&) = delete;

    uint16_t Port() const { return m_port; }
    std::string Name() const { return "rfc2217://127.0.0.1:" + std::to_string(m_port); }
    // How many SET-BAUDRATE commands the client has sent: each is a wait for its
    // acknowledgement.
    int RateRequests() const { return m_rateRequests; }

private:
    void Serve();
    void Relay(int client, int line);

    uint16_t m_line;
    Rfc2217Fault m_fault;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<int> m_rateRequests = 0;
    std::thread m_thread;
};
