#include "serial_port.h"

#include "com_names.h"
#include "line_settings.h"
#include "port_open.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

UniqueFd g_hPort;

int PortExists(int n) {
    return CheckPortAccess(n) == PortAccess::Available ? 1 : 0;
}

int OpenPort(const char* path, int baud) {
    CloseExclusive(g_hPort);
    if (path == nullptr)
        return 0;
    UniqueFd port = OpenExclusive(ResolvePortPath(path), true);
    if (!port)
        return 0;
    if (!ApplyLineSettings(port.Fd(), baud)) {
        CloseExclusive(port);
        return 0;
    }
    // Driver queue sizes cannot be requested on Linux; the kernel's buffers serve.
    // Opening raises DTR and RTS unless the driver says otherwise, as the Windows default does.
    tcflush(port.Fd(), TCIOFLUSH);
    g_hPort = std::move(port);
    return 1;
}

void PurgePort() {
    if (g_hPort)
        tcflush(g_hPort.Fd(), TCIOFLUSH);
}

void ClosePort() {
    if (!g_hPort)
        return;
    tcflush(g_hPort.Fd(), TCIOFLUSH);
    CloseExclusive(g_hPort);
}

namespace {

// Moves up to n bytes within n + 100 ms on the monotonic clock, returning early once all n
// have moved; `io(done)` does one read or write for the bytes from `done` on. The count
// moved, or -1 on a hang-up or an I/O error.
template <class Io> int TimedTransfer(int fd, int n, short events, Io io) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(n) + std::chrono::milliseconds(100);
    int moved = 0;
    while (moved < n) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry{fd, events, 0};
        // A negative time-out would make poll wait for ever.
        const int ready =
            poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (ready == 0)
            break;
        if ((entry.revents & (POLLERR | POLLNVAL)) || !(entry.revents & events))
            return -1; // error, or a hang-up with nothing left to move
        const ssize_t count = io(moved);
        if (count > 0)
            moved += static_cast<int>(count);
        else if (count == 0)
            return -1; // end of file: the far side is gone
        else if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
    return moved;
}

} // namespace

int WritePort(const uint8_t* bytes, int n) {
    if (!g_hPort || n < 0 || (bytes == nullptr && n > 0))
        return -1;
    const int fd = g_hPort.Fd();
    return TimedTransfer(fd, n, POLLOUT,
                         [&](int done) { return write(fd, bytes + done, n - done); });
}

int ReadPort(uint8_t* buffer, int n) {
    if (!g_hPort || n < 0 || (buffer == nullptr && n > 0))
        return -1;
    const int fd = g_hPort.Fd();
    return TimedTransfer(fd, n, POLLIN,
                         [&](int done) { return read(fd, buffer + done, n - done); });
}
