// The serial port on a POSIX system: a terminal device through termios2, poll and ioctl.

#include "line_settings.h"
#include "port_backend.h"
#include "port_io.h"
#include "port_open.h"
#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>

namespace {

using Clock = PortIo::Clock;

Clock::time_point TransferDeadline(PortIo& io, int n) {
    return io.Now() + std::chrono::milliseconds(n) + std::chrono::milliseconds(100);
}

// Moves up to n bytes until `deadline`, returning early once all n have moved; `transfer(done)`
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
            return -1;
        }
        if (ready == 0)
            break;
        if ((revents & (POLLERR | POLLNVAL)) || !(revents & events))
            return -1; // error, or a hang-up with nothing left to move
        const ssize_t count = transfer(moved);
        if (count > 0)
            moved += static_cast<int>(count);
        else if (count == 0)
            return -1; // end of file: the far side is gone
        else if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
    return moved;
}

class PosixSerialPort final : public PortBackend {
public:
    PosixSerialPort(UniqueFd fd, std::vector<unsigned char> found)
        : m_fd(std::move(fd)), m_found(std::move(found)) {}
    ~PosixSerialPort() override {
        RestoreLineSettings(m_fd.Fd(), m_found);
        CloseExclusive(m_fd);
    }

    int Write(const uint8_t* bytes, int n, int& sent) override {
        PortIo& io = CurrentPortIo();
        return TimedTransfer(io, m_fd.Fd(), n, POLLOUT, TransferDeadline(io, n), sent,
                             [&](int done) {
                                 return io.Write(m_fd.Fd(), bytes + done,
                                                 static_cast<std::size_t>(n - done));
                             });
    }

    int OutputQueued() override { return CurrentPortIo().OutputQueued(m_fd.Fd()); }

    int AwaitInput(std::vector<uint8_t>& bytes, Clock::time_point until) override {
        PortIo& io = CurrentPortIo();
        const std::size_t before = bytes.size();
        for (;;) {
            TakeArrived(bytes);
            if (bytes.size() > before)
                return 1;
            const Clock::duration wait = until - io.Now();
            if (wait <= Clock::duration::zero())
                return 0;
            // poll counts whole milliseconds: a shorter wait is slept, then looked at once.
            if (wait < std::chrono::milliseconds(1)) {
                io.Sleep(wait);
                TakeArrived(bytes);
                return bytes.size() > before ? 1 : 0;
            }
            const auto left = std::chrono::floor<std::chrono::milliseconds>(wait);
            short revents = 0;
            const int ready = io.Poll(m_fd.Fd(), POLLIN, revents,
                                      static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
            if (ready < 0 && errno != EINTR)
                return -1;
            if (ready <= 0)
                continue;
            if (revents & (POLLERR | POLLNVAL))
                return -1;
            if (!(revents & POLLIN))
                return -1; // a hang-up with nothing left to read
            // Where the driver cannot count its input, a read takes what is there.
            uint8_t chunk[256];
            const ssize_t count = io.Read(m_fd.Fd(), chunk, sizeof chunk);
            if (count > 0)
                bytes.insert(bytes.end(), chunk, chunk + count);
            else if (count == 0 || (errno != EINTR && errno != EAGAIN))
                return -1;
        }
    }

    int Read(uint8_t* buffer, int n, int& received,
             std::optional<Clock::time_point> until) override {
        PortIo& io = CurrentPortIo();
        const Clock::time_point deadline =
            until ? std::min(*until, TransferDeadline(io, n)) : TransferDeadline(io, n);
        return TimedTransfer(io, m_fd.Fd(), n, POLLIN, deadline, received, [&](int done) {
            return io.Read(m_fd.Fd(), buffer + done, static_cast<std::size_t>(n - done));
        });
    }

    void Purge(std::vector<uint8_t>* dropped) override {
        PortIo& io = CurrentPortIo();
        // What the driver holds is read before the flush discards it.
        if (dropped != nullptr)
            TakeArrived(*dropped);
        io.Purge(m_fd.Fd());
    }

    void TakeArrived(std::vector<uint8_t>& bytes) override {
        PortIo& io = CurrentPortIo();
        const int queued = io.InputQueued(m_fd.Fd());
        if (queued <= 0)
            return;
        const std::size_t before = bytes.size();
        bytes.resize(before + static_cast<std::size_t>(queued));
        std::size_t have = before;
        while (have < bytes.size()) {
            const ssize_t count = io.Read(m_fd.Fd(), bytes.data() + have, bytes.size() - have);
            if (count > 0)
                have += static_cast<std::size_t>(count);
            else if (count == 0 || errno != EINTR)
                break;
        }
        bytes.resize(have);
    }

    int Fd() const override { return m_fd.Fd(); }
    bool LineGone() override {
        short revents = 0;
        return CurrentPortIo().Poll(m_fd.Fd(), 0, revents, 0) > 0 &&
               (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

private:
    UniqueFd m_fd;
    std::vector<unsigned char> m_found; // the settings the device had at open
};

} // namespace

std::unique_ptr<PortBackend> OpenSerialBackend(const std::string& device, int baud, int& error) {
    UniqueFd port = OpenExclusive(device, true);
    if (!port) {
        error = errno;
        return nullptr;
    }
    std::vector<unsigned char> found = SaveLineSettings(port.Fd());
    errno = 0;
    if (!ApplyLineSettings(port.Fd(), baud)) {
        // A rate the driver rounds too far sets no errno.
        error = errno != 0 ? errno : EINVAL;
        RestoreLineSettings(port.Fd(), found);
        CloseExclusive(port);
        return nullptr;
    }
    // Driver queue sizes cannot be requested on Linux; the kernel's buffers serve.
    // Opening raises DTR and RTS unless the driver says otherwise, as the Windows default does.
    return std::make_unique<PosixSerialPort>(std::move(port), std::move(found));
}

void SleepOnLine(std::chrono::milliseconds duration) {
    CurrentPortIo().Sleep(duration);
}

LineClock::time_point NowOnLine() {
    return CurrentPortIo().Now();
}
