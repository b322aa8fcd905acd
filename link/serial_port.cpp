#include "serial_port.h"

#include "com_names.h"
#include "line_settings.h"
#include "port_io.h"
#include "port_open.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

UniqueFd g_hPort;

namespace {

using Clock = PortIo::Clock;

int g_portRate = 0;      // bit/s of the open port
bool g_lineLost = false; // a transfer on the open port failed: hang-up or I/O error

constexpr int kBitsPerByte = 10; // start, 8 data, stop
constexpr auto kShortestDrainWait = std::chrono::microseconds(100);

Clock::duration LineTime(int bytes) {
    if (g_portRate <= 0 || bytes <= 0)
        return kShortestDrainWait;
    const auto time = std::chrono::microseconds(static_cast<long long>(bytes) * kBitsPerByte *
                                                1'000'000 / g_portRate);
    return std::max<Clock::duration>(time, kShortestDrainWait);
}

Clock::time_point TransferDeadline(PortIo& io, int n) {
    return io.Now() + std::chrono::milliseconds(n) + std::chrono::milliseconds(100);
}

int LineFailed() {
    g_lineLost = true;
    return -1;
}

// Moves up to n bytes until `deadline`, returning early once all n have moved; `io(done)`
// does one read or write for the bytes from `done` on. The count moved, or -1 on a hang-up
// or an I/O error.
template <class Transfer>
int TimedTransfer(PortIo& io, int fd, int n, short events, Clock::time_point deadline,
                  Transfer transfer) {
    int moved = 0;
    while (moved < n) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - io.Now());
        if (left.count() <= 0)
            break;
        short revents = 0;
        // A negative time-out would make poll wait for ever.
        const int ready = io.Poll(fd, events, revents,
                                  static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return LineFailed();
        }
        if (ready == 0)
            break;
        if ((revents & (POLLERR | POLLNVAL)) || !(revents & events))
            return LineFailed(); // error, or a hang-up with nothing left to move
        const ssize_t count = transfer(moved);
        if (count > 0)
            moved += static_cast<int>(count);
        else if (count == 0)
            return LineFailed(); // end of file: the far side is gone
        else if (errno != EINTR && errno != EAGAIN)
            return LineFailed();
    }
    return moved;
}

// write() returns once the bytes are queued in the kernel; a reply window must not start
// while the request is still on the wire. The driver's count leaves out what an adapter
// holds in its own buffer, and no byte leaves sooner than its line time, so both are awaited.
void WaitUntilSent(PortIo& io, int fd, int n, Clock::time_point start, Clock::time_point deadline) {
    const Clock::time_point onTheWire = start + LineTime(n);
    for (;;) {
        const int queued = io.OutputQueued(fd);
        const Clock::time_point now = io.Now();
        const Clock::duration wait = queued > 0 ? LineTime(queued) : onTheWire - now;
        if (wait <= Clock::duration::zero() || now >= deadline)
            return;
        io.Sleep(std::min<Clock::duration>(wait, deadline - now));
    }
}

} // namespace

int PortExists(int n) {
    return CheckPortAccess(n) == PortAccess::Available ? 1 : 0;
}

int OpenPort(const char* path, int baud) {
    CloseExclusive(g_hPort);
    g_lineLost = false;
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
    g_portRate = baud;
    return 1;
}

void PurgePort() {
    if (g_hPort)
        CurrentPortIo().Purge(g_hPort.Fd());
}

void ClosePort() {
    g_lineLost = false;
    if (!g_hPort)
        return;
    CurrentPortIo().Purge(g_hPort.Fd());
    CloseExclusive(g_hPort);
}

bool PortLineLost() {
    return g_lineLost;
}

void PauseLine(std::chrono::milliseconds duration) {
    CurrentPortIo().Sleep(duration);
}

int WritePort(const uint8_t* bytes, int n) {
    if (!g_hPort || n < 0 || (bytes == nullptr && n > 0))
        return -1;
    PortIo& io = CurrentPortIo();
    const int fd = g_hPort.Fd();
    const Clock::time_point start = io.Now();
    const Clock::time_point deadline = TransferDeadline(io, n);
    const int written = TimedTransfer(io, fd, n, POLLOUT, deadline, [&](int done) {
        return io.Write(fd, bytes + done, static_cast<std::size_t>(n - done));
    });
    if (written == n)
        WaitUntilSent(io, fd, n, start, deadline);
    return written;
}

int ReadPort(uint8_t* buffer, int n) {
    if (!g_hPort || n < 0 || (buffer == nullptr && n > 0))
        return -1;
    PortIo& io = CurrentPortIo();
    const int fd = g_hPort.Fd();
    return TimedTransfer(io, fd, n, POLLIN, TransferDeadline(io, n), [&](int done) {
        return io.Read(fd, buffer + done, static_cast<std::size_t>(n - done));
    });
}
