/*
 * Passes the link's port calls to the system through one process-wide pointer, which starts at the
 * built-in object and can be switched to another; it has no lock, so switch it only while no
 * transfer is running.
 */
#include "port_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

class SystemPortIo final : public PortIo {
public:
    int Poll(int fd, short events, short& revents, int timeoutMs) override {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, timeoutMs);
        revents = entry.revents;
        return ready;
    }
    ssize_t Read(int fd, void* buffer, std::size_t n) override { return read(fd, buffer, n); }
    ssize_t Write(int fd, const void* bytes, std::size_t n) override { return write(fd, bytes, n); }
    int OutputQueued(int fd) override {
        int queued = 0;
        // A failed query gives -1, so that 0 is left to mean an empty queue.
        return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
    }
    int InputQueued(int fd) override {
        int queued = 0;
        return ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
    }
    void Purge(int fd) override { tcflush(fd, TCIOFLUSH); }
    Clock::time_point Now() override { return Clock::now(); }
    void Sleep(Clock::duration duration) override { std::this_thread::sleep_for(duration); }
};

SystemPortIo g_systemIo;
PortIo* g_io = &g_systemIo;

} // namespace

PortIo& CurrentPortIo() {
    return *g_io;
}

void SetPortIo(PortIo* io) {
    // Null falls back to the static object, so CurrentPortIo can dereference without a check.
    g_io = io != nullptr ? io : &g_systemIo;
}
