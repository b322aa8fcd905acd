#include "serial_port.h"

#include "com_names.h"
#include "line_settings.h"
#include "port_io.h"
#include "port_observer.h"
#include "port_open.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <vector>

UniqueFd g_hPort;

namespace {

using Clock = PortIo::Clock;

int g_portRate = 0;     // bit/s of the open port
std::string g_portPath; // as OpenPort was given it
std::string g_portDevice;
bool g_lineLost = false; // a transfer on the open port failed: hang-up or I/O error
PortObserver* g_observer = nullptr;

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
    const bool first = !g_lineLost;
    g_lineLost = true;
    if (first && g_observer != nullptr)
        g_observer->PortLineLost();
    return -1;
}

// Moves up to n bytes until `deadline`, returning early once all n have moved; `io(done)`
// does one read or write for the bytes from `done` on. The count moved, or -1 on a hang-up
// or an I/O error; `moved` counts the bytes moved either way.
template <class Transfer>
int TimedTransfer(PortIo& io, int fd, int n, short events, Clock::time_point deadline, int& moved,
                  Transfer transfer) {
    moved = 0;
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

// Reads, for the observer, what the driver holds before a flush discards it.
void ReportQueuedInput(PortIo& io, int fd) {
    const int queued = io.InputQueued(fd);
    if (queued <= 0)
        return;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(queued));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t count = io.Read(fd, bytes.data() + have, bytes.size() - have);
        if (count > 0)
            have += static_cast<std::size_t>(count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    if (have > 0)
        g_observer->PortPurged(std::span(bytes.data(), have));
}

void DiscardQueues(PortIo& io, int fd) {
    if (g_observer != nullptr)
        ReportQueuedInput(io, fd);
    io.Purge(fd);
}

// Closes the open port without a purge.
void ReleasePort() {
    if (!g_hPort)
        return;
    CloseExclusive(g_hPort);
    if (g_observer != nullptr)
        g_observer->PortClosed();
}

int OpenFailed(const char* path, const std::string& device, int baud, int error) {
    if (g_observer != nullptr)
        g_observer->PortOpenFailed(path, device, baud, error);
    return 0;
}

} // namespace

void SetPortObserver(PortObserver* observer) {
    g_observer = observer;
}

std::optional<OpenedPort> CurrentOpenPort() {
    if (!g_hPort)
        return std::nullopt;
    return OpenedPort{g_portPath, g_portDevice, g_portRate};
}

int PortExists(int n) {
    return CheckPortAccess(n) == PortAccess::Available ? 1 : 0;
}

int OpenPort(const char* path, int baud) {
    ReleasePort();
    g_lineLost = false;
    if (path == nullptr)
        return 0;
    std::string device = ResolvePortPath(path);
    UniqueFd port = OpenExclusive(device, true);
    if (!port)
        return OpenFailed(path, device, baud, errno);
    errno = 0;
    if (!ApplyLineSettings(port.Fd(), baud)) {
        // A rate the driver rounds too far sets no errno.
        const int error = errno != 0 ? errno : EINVAL;
        CloseExclusive(port);
        return OpenFailed(path, device, baud, error);
    }
    g_hPort = std::move(port);
    g_portRate = baud;
    g_portPath = path;
    g_portDevice = std::move(device);
    if (g_observer != nullptr)
        g_observer->PortOpened(g_portPath, g_portDevice, baud);
    // Driver queue sizes cannot be requested on Linux; the kernel's buffers serve.
    // Opening raises DTR and RTS unless the driver says otherwise, as the Windows default does.
    DiscardQueues(CurrentPortIo(), g_hPort.Fd());
    return 1;
}

void PurgePort() {
    if (g_hPort)
        DiscardQueues(CurrentPortIo(), g_hPort.Fd());
}

void ClosePort() {
    g_lineLost = false;
    if (!g_hPort)
        return;
    DiscardQueues(CurrentPortIo(), g_hPort.Fd());
    ReleasePort();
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
    int sent = 0;
    const int written = TimedTransfer(io, fd, n, POLLOUT, deadline, sent, [&](int done) {
        return io.Write(fd, bytes + done, static_cast<std::size_t>(n - done));
    });
    if (written == n)
        WaitUntilSent(io, fd, n, start, deadline);
    if (g_observer != nullptr)
        g_observer->PortWritten(std::span(bytes, static_cast<std::size_t>(n)), sent, written < 0);
    return written;
}

int ReadPort(uint8_t* buffer, int n) {
    if (!g_hPort || n < 0 || (buffer == nullptr && n > 0))
        return -1;
    PortIo& io = CurrentPortIo();
    const int fd = g_hPort.Fd();
    int received = 0;
    const int count =
        TimedTransfer(io, fd, n, POLLIN, TransferDeadline(io, n), received, [&](int done) {
            return io.Read(fd, buffer + done, static_cast<std::size_t>(n - done));
        });
    if (g_observer != nullptr)
        g_observer->PortRead(std::span(buffer, static_cast<std::size_t>(received)), count < 0);
    return count;
}
