#include "pty_port.h"

#include "link/serial_port.h"

#include <chrono>
#include <sys/ioctl.h>

void PtyPort::SetUp() {
    ASSERT_TRUE(m_pty.IsOpen());
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
}

void PtyPort::TearDown() {
    if (m_device.joinable())
        m_device.join();
    ClosePort();
}

void PtyPort::Answer(const Bytes& bytes) {
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), bytes));
}

void PtyPort::AnswerQueued(const Bytes& bytes) {
    Answer(bytes);
    // A pseudo-terminal passes the bytes on asynchronously.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int queued = 0;
    while (ioctl(g_hPort.Fd(), FIONREAD, &queued) == 0 && queued < static_cast<int>(bytes.size()) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(queued, static_cast<int>(bytes.size()));
}

void PtyPort::AnswerRequest(std::size_t requestSize, Bytes reply) {
    m_device = std::thread([this, requestSize, reply = std::move(reply)] {
        m_request = Received(requestSize);
        WriteAll(m_pty.MasterFd(), reply);
    });
}

Bytes PtyPort::Request() {
    if (m_device.joinable())
        m_device.join();
    return m_request;
}
