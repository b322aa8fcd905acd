#include "port_open.h"

#include "port_backend.h"
#include "port_holder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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

namespace {

// A terminal of the system itself, by its device number: the virtual consoles, /dev/tty,
// /dev/console, /dev/ptmx (opening it would make a pseudo-terminal) and the controlling
// terminal by whatever name.
bool IsSystemTerminal(dev_t device) {
    const unsigned majorNumber = major(device);
    const unsigned minorNumber = minor(device);
    if ((majorNumber == kTtyMajor && minorNumber < kFirstSerialMinor) ||
        (majorNumber == kTtyAuxMajor && minorNumber <= kLastTtyAuxMinor))
        return true;
    const dev_t controlling = ControllingTerminal();
    return controlling != 0 && device == controlling;
}

// A UUCP lock file, /var/lock/LCK..ttyUSB0, as serial tools on Linux leave one, of a process
// that still runs and is not this one. The pid is ten ASCII digits, or binary in old tools.
bool LockedByUucp(const std::string& path) {
    std::error_code error;
    const std::filesystem::path device = std::filesystem::canonical(path, error);
    if (error)
        return false;
    std::ifstream lock("/var/lock/LCK.." + device.filename().string(), std::ios::binary);
    if (!lock)
        return false;
    char text[64] = {};
    lock.read(text, sizeof text - 1);
    const std::streamsize size = lock.gcount();
    long pid = std::strtol(text, nullptr, 10);
    if (pid <= 0 && size == sizeof(int)) {
        int binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        pid = binary;
    }
    if (pid <= 0 || pid == getpid())
        return false;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Another program set TIOCEXCL and still has the device open (root could open it anyway).
bool HeldExclusive(int fd, const std::string& path) {
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0 &&
           FindPortHolder(path).has_value();
}

} // namespace

int CheckSerialDevice(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return errno;
    termios settings{};
    if (!S_ISCHR(status.st_mode) || tcgetattr(fd, &settings) != 0)
        return ENOTTY;
    return IsSystemTerminal(status.st_rdev) ? kNotASerialPort : 0;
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
    // Judged before the open, which alone can change a device (a new pseudo-terminal).
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return {};
    if (!S_ISCHR(status.st_mode)) {
        errno = ENOTTY;
        return {};
    }
    if (IsSystemTerminal(status.st_rdev)) {
        errno = kNotASerialPort;
        return {};
    }
    UniqueFd port(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port)
        return {};
    // Nothing is set on a device that is no serial port or that another program holds.
    if (const int refusal = CheckSerialDevice(port.Fd()); refusal != 0)
        return Refuse(port, refusal);
    if (HeldExclusive(port.Fd(), path) || LockedByUucp(path))
        return Refuse(port, EBUSY);
    if (flock(port.Fd(), LOCK_EX | LOCK_NB) != 0)
        return Refuse(port, errno == EWOULDBLOCK ? EBUSY : errno);
    if (exclusiveTty && ioctl(port.Fd(), TIOCEXCL) != 0)
        return Refuse(port, errno);
    return port;
}
