/*
 * Runs a Modbus RTU slave on a pseudo-terminal and can put a second pseudo-terminal in front of it
 * that delays replies as a real line would. ModbusServer's thread answers requests from the
 * register mapping, which a mutex shares with the test's own reads. ModbusServerPort's thread
 * copies bytes between the two masters. Both threads wait with short time limits so that they see
 * their stop flag.
 */
#include "tests/support/modbus_server.h"

#include "tests/support/device_turnaround.h"

#include <array>
#include <poll.h>
#include <unistd.h>

ModbusServer::ModbusServer(int slave, int registerCount)
    : m_slave(slave),
      m_ctx(modbus_new_rtu(m_pty.SlavePath().c_str(), 9600, 'N', 8, 1), &modbus_free),
      m_mapping(modbus_mapping_new(0, 0, registerCount, 0), &modbus_mapping_free) {}

ModbusServer::~ModbusServer() {
    m_stop = true;
    // The thread uses the context, so it must have ended before the context is closed.
    if (m_thread.joinable())
        m_thread.join();
    if (m_ctx)
        modbus_close(m_ctx.get());
}

bool ModbusServer::Start() {
    if (!m_pty.IsOpen() || !m_ctx || !m_mapping || modbus_set_slave(m_ctx.get(), m_slave) != 0 ||
        modbus_connect(m_ctx.get()) != 0)
        return false;
    // Wakes the loop now and then so it can see the stop request.
    modbus_set_indication_timeout(m_ctx.get(), 0, 100000);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

// `reg` must lie between 0 and one less than the register count; it is not checked. The lock keeps
// the read apart from a reply that is changing registers.
uint16_t ModbusServer::Register(int reg) {
    const std::lock_guard lock(m_mutex);
    return m_mapping->tab_registers[reg];
}

void ModbusServer::Serve() {
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!m_stop) {
        const int length = modbus_receive(m_ctx.get(), query);
        // A timeout gives -1 and a request for another slave gives 0; both lead back to the stop
        // test without a reply.
        if (length <= 0)
            continue;
        // Taken only after the wait, so Register() is not held up while the line is idle.
        const std::lock_guard lock(m_mutex);
        modbus_reply(m_ctx.get(), query, length, m_mapping.get());
    }
}

// The relay borrows the server's descriptor, so the server must outlive this port.
ModbusServerPort::ModbusServerPort(const ModbusServer& server) {
    if (m_pty.IsOpen())
        m_thread = std::thread([this, fd = server.MasterFd()] { Relay(fd); });
}

ModbusServerPort::~ModbusServerPort() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ModbusServerPort::Relay(int serverFd) {
    constexpr int kStopCheckMs = 20;
    const int toolFd = m_pty.MasterFd();
    std::array<uint8_t, 512> chunk{};
    // The tool's last request, for when the server's reply can have come on a real line.
    auto requestAt = std::chrono::steady_clock::now();
    std::size_t requestBytes = 0;
    while (!m_stop) {
        std::array<pollfd, 2> fds{{{toolFd, POLLIN, 0}, {serverFd, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), kStopCheckMs) <= 0)
            continue;
        for (std::size_t from = 0; from < fds.size(); ++from) {
            if ((fds[from].revents & POLLIN) == 0)
                continue;
            const ssize_t count = read(fds[from].fd, chunk.data(), chunk.size());
            if (count <= 0)
                continue;
            if (from == 0) {
                requestAt = std::chrono::steady_clock::now();
                requestBytes = static_cast<std::size_t>(count);
            } else {
                // Counted from the request, so time the server already spent is not added again.
                // With line times of 8 and 7 ms the reply goes out 8 + 5 + 7 = 20 ms after the
                // request, or at once if that has passed.
                std::this_thread::sleep_until(
                    requestAt + AsADeviceWould(requestBytes, static_cast<std::size_t>(count),
                                               m_pty.LineSpeed()));
            }
            // Both masters are non-blocking, and a few bytes always fit.
            [[maybe_unused]] const ssize_t written =
                write(fds[1 - from].fd, chunk.data(), static_cast<std::size_t>(count));
            if (from == 1)
                m_toTool += static_cast<std::size_t>(count);
        }
    }
}
