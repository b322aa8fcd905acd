#pragma once
// libmodbus, written by others, as an independent Modbus RTU slave: a server on the slave side
// of its own pseudo-terminal, and a port for the tool whose bytes are relayed to it.

#include "sim/pseudo_terminal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <modbus.h>
#include <mutex>
#include <string>
#include <thread>

// Slave `slave` with the holding registers 0 to registerCount - 1, all 0 at start. It takes
// requests to its own address and broadcasts (address 0) and answers as libmodbus does.
class ModbusServer {
public:
    ModbusServer(int slave, int registerCount);
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    // Connects and starts serving on a thread; false when that fails.
    bool Start();

    // The device side of the server's line: what is written here, the server receives.
    int MasterFd() const { return m_pty.MasterFd(); }

    uint16_t Register(int reg);

private:
    void Serve();

    PseudoTerminal m_pty;
    int m_slave;
    std::unique_ptr<modbus_t, void (*)(modbus_t*)> m_ctx;
    std::unique_ptr<modbus_mapping_t, void (*)(modbus_mapping_t*)> m_mapping;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A pseudo-terminal whose slave the tool opens as its serial port, its bytes relayed both
// ways to a ModbusServer.
class ModbusServerPort {
public:
    explicit ModbusServerPort(const ModbusServer& server);
    ~ModbusServerPort();
    ModbusServerPort(const ModbusServerPort&) = delete;
    ModbusServerPort& operator=(const ModbusServerPort&) = delete;

    bool IsOpen() const { return m_pty.IsOpen(); }
    const std::string& ToolPath() const { return m_pty.SlavePath(); }

    // How many bytes the server sent towards the tool so far.
    std::size_t BytesToTool() const { return m_toTool; }

private:
    void Relay(int serverFd);

    PseudoTerminal m_pty;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_toTool{0};
    std::thread m_thread;
};
