#include "port_open.h"

#include <cerrno>
#include <fcntl.h>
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

} // namespace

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
