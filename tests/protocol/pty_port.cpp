#include "pty_port.h"

#include "link/serial_port.h"

void PtyPort::SetUp() {
    ASSERT_TRUE(m_pty.IsOpen());
    ASSERT_EQ(OpenPort(m_pty.SlavePath().c_str(), 9600), 1);
}

void PtyPort::TearDown() {
    ClosePort();
}

void PtyPort::Answer(const Bytes& bytes) {
    ASSERT_TRUE(WriteAll(m_pty.MasterFd(), bytes));
}
