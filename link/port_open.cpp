#include "port_open.h"

#include "port_backend.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

// Closes `port` and gives an empty descriptor, with errno set to `error`.
UniqueFd Refuse(UniqueFd& port, int error) {
    port.Reset();
    errno = error;
    return {};
}

constexpr unsigned kTtyMajor = 4;          // tty0-tty63 are virtual consoles, ttyS0... follow
constexpr unsigned kFirstSerialMinor = 64;
constexpr unsigned kTtyAuxMajor = 5;       // /dev/tty 0, /dev/console 1, /dev/ptmx 2
constexpr unsigned kLastTtyAuxMinor = 2;

// The device number of the process's controlling terminal (tty_nr in /proc/self/stat), or 0.
dev_t ControllingTerminal() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The command name in parentheses may hold blanks; the fields after it do not.
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 1));
    std::string state, parent, group, session;
    long long tty = 0;
    fields >> state >> parent >> group >> session >> tty;
    return fields ? static_cast<dev_t>(tty) : 0;
}

} // namespace

int CheckSerialDevice(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return errno;
    termios settings{};
    if (!S_ISCHR(status.st_mode) || tcgetattr(fd, &settings) != 0)
        return ENOTTY;
    const unsigned majorNumber = major(status.st_rdev);
    const unsigned minorNumber = minor(status.st_rdev);
    if ((majorNumber == kTtyMajor && minorNumber < kFirstSerialMinor) ||
        (majorNumber == kTtyAuxMajor && minorNumber <= kLastTtyAuxMinor))
        return kNotASerialPort;
    const dev_t controlling = ControllingTerminal();
    if (controlling != 0 && status.st_rdev == controlling)
        return kNotASerialPort;
    return 0;
}

void CloseExclusive(UniqueFd& port) {
    if (port)
        ioctl(port.Fd(), TIOCNXCL);
    port.Reset();
}

UniqueFd OpenExclusive(const std::string& path, bool exclusiveTty) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    UniqueFd port(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port)
        return {};
    if (flock(port.Fd(), LOCK_EX | LOCK_NB) != 0)
        return Refuse(port, errno == EWOULDBLOCK ? EBUSY : errno);
    if (exclusiveTty && ioctl(port.Fd(), TIOCEXCL) != 0)
        return Refuse(port, errno);
    return port;
}
