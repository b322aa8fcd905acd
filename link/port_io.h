#pragma once
// The system calls the serial link makes on an open port. A test or a fuzz target can put a
// scripted far side in their place, so that an exchange runs without a device and without
// real time passing; by default they are the system's own.

#include <chrono>
#include <cstddef>
#include <sys/types.h>

class PortIo {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~PortIo() = default;

    // poll(2) on one descriptor: 1 with `revents` set, 0 on time-out, -1 with errno set.
    virtual int Poll(int fd, short events, short& revents, int timeoutMs) = 0;
    virtual ssize_t Read(int fd, void* buffer, std::size_t n) = 0;
    virtual ssize_t Write(int fd, const void* bytes, std::size_t n) = 0;
    // Bytes written but not yet sent by the driver, or -1 when it cannot tell.
    virtual int OutputQueued(int fd) = 0;
    // Bytes received and not yet read, or -1 when it cannot tell. Asked before a purge and
    // when a request has left; a scripted far side without an input queue need not answer,
    // and then nothing is taken as stale or as an echo there.
    virtual int InputQueued(int fd) {
        (void)fd;
        return -1;
    }
    // Discards both queues.
    virtual void Purge(int fd) = 0;
    virtual Clock::time_point Now() = 0;
    virtual void Sleep(Clock::duration duration) = 0;
};

// The I/O every transfer uses: the system's unless SetPortIo installed another.
PortIo& CurrentPortIo();

// Installs `io` (not owned, it must outlive its use) for every later call; nullptr puts the
// system's back.
void SetPortIo(PortIo* io);
