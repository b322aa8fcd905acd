/*
 * Moves bytes through raw descriptors under a deadline, so a silent peer fails a test instead of
 * hanging it. Each timed helper fixes its deadline once on entry, so partial transfers and retries
 * don't extend it.
 */
#include "tests/support/fd_io.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down: with 0.9 ms left it gives 0, which WriteAll treats as expired.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

bool WriteAll(int fd, const Bytes& bytes) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full buffer or an interrupting signal leads to another try; other errors end the
        // write, possibly with part of it sent.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (RemainingMs(deadline) == 0 || poll(&p, 1, RemainingMs(deadline)) < 0)
            return false;
    }
    return true;
}

int InputQueued(int fd) {
    int queued = 0;
    return ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
}

bool AwaitInputQueued(int fd, int count, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    // A failed query gives -1, which is below any count from 0 up, so it is retried until the
    // timeout.
    while (InputQueued(fd) < count) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Bytes ReadUpTo(int fd, std::size_t count, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    Bytes bytes(count);
    std::size_t done = 0;
    while (done < count) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // Timeout, end of input and errors all return the bytes that did arrive, so callers
        // compare the result's length or content.
        if (ready <= 0)
            break;
        const ssize_t n = read(fd, bytes.data() + done, count - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    bytes.resize(done);
    return bytes;
}
