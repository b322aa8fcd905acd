/*
 * Opens the port on the pseudo-terminal's slave side and writes the device's bytes to its master
 * side, either at once or from a thread that first takes in the request.
 */
#include "pty_port.h"

#include "link/serial_port.h"
#include "tests/support/device_turnaround.h"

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
    const int size = static_cast<int>(bytes.size());
    ASSERT_TRUE(AwaitInputQueued(g_hPort.Fd(), size));
    ASSERT_EQ(InputQueued(g_hPort.Fd()), size);
}

void PtyPort::AnswerRequest(std::size_t requestSize, Bytes reply) {
    // Call Request() before a second AnswerRequest: assigning to a thread that is still joinable
    // ends the program.
    m_device = std::thread([this, requestSize, reply = std::move(reply)] {
        m_request = Received(requestSize);
        WaitAsADeviceWould(requestSize, reply.size(), 9600);
        WriteAll(m_pty.MasterFd(), reply);
    });
}

Bytes PtyPort::Request() {
    // The device thread writes m_request, so it may be read only after the join.
    if (m_device.joinable())
        m_device.join();
    return m_request;
}
