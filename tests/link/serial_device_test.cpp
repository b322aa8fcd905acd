// Only serial devices are driven: the terminals of the system itself are refused, and a
// device is left with the settings it had.

#include "link/port_backend.h"
#include "link/serial_port.h"
#include "sim/pseudo_terminal.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <sys/socket.h>
#include <sys/un.h>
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
    // Known by its device number before any open, which /dev/ptmx would answer with a new
    // pseudo-terminal.
    const int error = LastOpenError();
    EXPECT_TRUE(error == kNotASerialPort || error == EACCES || error == EPERM)
        << PortErrorText(error);
}

INSTANTIATE_TEST_SUITE_P(Devices, SystemTerminal,
                         ::testing::Values("/dev/tty", "/dev/ptmx", "/dev/console", "/dev/tty0",
                                           "/dev/tty1"));

TEST(SerialDevice, ANonTerminalIsRefused) {
    EXPECT_EQ(OpenPort("/dev/null", 9600), 0);
    EXPECT_EQ(LastOpenError(), ENOTTY);
    EXPECT_EQ(PortErrorText(LastOpenError()), "not a serial port (no terminal device)");
    // A socket is there, and no serial port either.
    const std::string socketPath = "/tmp/orvantis-serial-device-test-" + std::to_string(getpid());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(OpenPort(socketPath.c_str(), 9600), 0);
    EXPECT_EQ(LastOpenError(), ENOTTY);
    close(listener);
    unlink(socketPath.c_str());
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

// A child that opens the slave, sets TIOCEXCL (or nothing) and waits to be killed; its pid.
pid_t HoldInAnotherProcess(const std::string& path, bool exclusive) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || (exclusive && ioctl(fd, TIOCEXCL) != 0))
            _exit(1);
        [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    const bool held = child > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    close(ready[1]);
    return held ? child : -1;
}

void EndHolder(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Another program that holds a port with TIOCEXCL keeps it, also against root: the port is
// refused as held and its exclusive mode left as it was.
TEST(SerialDevice, APortAnotherProgramHoldsExclusivelyIsRefusedAndLeftAlone) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    const pid_t holder = HoldInAnotherProcess(pty.SlavePath(), true);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(OpenPort(pty.SlavePath().c_str(), 9600), 0);
    EXPECT_EQ(LastOpenError(), EBUSY);
    // Only root opens it again to look; the mode is still set.
    if (geteuid() == 0) {
        const int look = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(look, 0);
        int exclusive = 0;
        ASSERT_EQ(ioctl(look, TIOCGEXCL, &exclusive), 0);
        EXPECT_NE(exclusive, 0);
        close(look);
    }
    EndHolder(holder);
}

// A UUCP lock file in /var/lock, as serial tools on Linux leave one, holds the port while its
// process runs; a lock whose process is gone holds nothing.
TEST(SerialDevice, AUucpLockHoldsThePortWhileItsProcessRuns) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::string lock =
        "/var/lock/LCK.." + std::filesystem::canonical(pty.SlavePath()).filename().string();
    const auto writeLock = [&](pid_t pid) {
        std::ofstream file(lock, std::ios::trunc);
        file << std::setw(10) << pid << '\n';
        return static_cast<bool>(file);
    };
    const pid_t runs = HoldInAnotherProcess("/dev/null", false);
    ASSERT_GT(runs, 0);
    if (!writeLock(runs)) {
        EndHolder(runs);
        GTEST_SKIP() << "no lock files can be made in /var/lock here";
    }
    EXPECT_EQ(OpenPort(pty.SlavePath().c_str(), 9600), 0);
    EXPECT_EQ(LastOpenError(), EBUSY);
    EndHolder(runs); // its pid is gone now
    ASSERT_TRUE(writeLock(runs));
    EXPECT_EQ(OpenPort(pty.SlavePath().c_str(), 9600), 1);
    ClosePort();
    std::filesystem::remove(lock);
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
