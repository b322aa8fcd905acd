// Only serial devices are driven: the terminals of the system itself are refused, and a
// device is left with the settings it had.

#include "link/port_backend.h"
#include "link/serial_port.h"
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

class SystemTerminal : public ::testing::TestWithParam<const char*> {};

// Frames written to one of these would land on a screen or a console, and raw mode would
// stay on it.
TEST_P(SystemTerminal, IsRefused) {
    if (access(GetParam(), F_OK) != 0)
        GTEST_SKIP() << GetParam() << " does not exist here";
    EXPECT_EQ(OpenPort(GetParam(), 9600), 0);
    EXPECT_FALSE(g_hPort);
    // Without a controlling terminal /dev/tty cannot even be opened.
    const int error = LastOpenError();
    EXPECT_TRUE(error == kNotASerialPort || error == ENXIO || error == EACCES || error == EPERM)
        << PortErrorText(error);
}

INSTANTIATE_TEST_SUITE_P(Devices, SystemTerminal,
                         ::testing::Values("/dev/tty", "/dev/ptmx", "/dev/console", "/dev/tty0",
                                           "/dev/tty1"));

TEST(SerialDevice, ANonTerminalIsRefused) {
    EXPECT_EQ(OpenPort("/dev/null", 9600), 0);
    EXPECT_EQ(LastOpenError(), ENOTTY);
}

// A pseudo-terminal slave is a serial device, except when it is the controlling terminal:
// then it is refused by whatever name it is opened.
TEST(SerialDevice, TheControllingTerminalIsRefusedByItsOwnName) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    ASSERT_EQ(OpenPort(pty.SlavePath().c_str(), 9600), 1);
    ClosePort();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A new session whose controlling terminal is the slave.
        if (setsid() < 0)
            _exit(2);
        const int slave = open(pty.SlavePath().c_str(), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
            _exit(3);
        const bool refused = OpenPort(pty.SlavePath().c_str(), 9600) == 0 &&
                             LastOpenError() == kNotASerialPort &&
                             OpenPort("/dev/tty", 9600) == 0 && LastOpenError() == kNotASerialPort;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Canonical input, echo and another rate come back when the port closes.
TEST(SerialDevice, ClosingRestoresTheSettingsFoundAtOpen) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(other, &before), 0);
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_oflag |= OPOST;
    cfsetspeed(&before, B19200);
    ASSERT_EQ(tcsetattr(other, TCSANOW, &before), 0);
    ASSERT_EQ(OpenPort(pty.SlavePath().c_str(), 9600), 1);
    termios during{};
    ASSERT_EQ(tcgetattr(other, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    ClosePort();
    termios after{};
    ASSERT_EQ(tcgetattr(other, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(cfgetospeed(&after), B19200);
    close(other);
}

} // namespace
