/*
 * Turns fuzz bytes into a list of timed events and plays them to the link through the PortIo
 * calls. Each such call goes through Call, which counts it and applies the events that are due.
 * The clock moves only in Poll and Sleep, so a link that loops without either runs into kMaxCalls
 * instead of hanging. Read and Write log what passed for the targets to check, while ArrivedBy,
 * FirstBytes and FirstFailure look at the script alone, whatever the link did.
 */
#include "scripted_far_side.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>

namespace {

using Clock = PortIo::Clock;
using std::chrono::milliseconds;

// Far more calls than any exchange needs when each waits as it should.
constexpr std::size_t kMaxCalls = 200'000;
constexpr auto kHalfMs = std::chrono::microseconds(500);
constexpr auto kLongestPause = std::chrono::seconds(1);

} // namespace

Clock::time_point ScriptedFarSide::Start() {
    return Clock::time_point{} + std::chrono::hours(1);
}

// The low three bits of a step; bytes are the commonest event.
constexpr std::array kKindOfStep{ScriptedFarSide::Kind::Bytes,   ScriptedFarSide::Kind::Bytes,
                                 ScriptedFarSide::Kind::Bytes,   ScriptedFarSide::Kind::HangUp,
                                 ScriptedFarSide::Kind::IoError, ScriptedFarSide::Kind::Interrupt,
                                 ScriptedFarSide::Kind::NoRoom,  ScriptedFarSide::Kind::Backlog};

ScriptedFarSide::ScriptedFarSide(FuzzInput& in) : m_now(Start()), m_noRoomUntil(Start()) {
    Clock::time_point at = Start();
    while (!in.Empty()) {
        const uint8_t step = in.Byte();
        // Gaps are never negative, so the script is in time order, which Activate and NextChange
        // rely on. A step of 10 with a gap of 4 is a Bytes event (10 % 8 = 2) with count 1, 2 ms
        // after the one before, holding up to two bytes.
        at += in.Byte() * kHalfMs;
        const unsigned count = step >> 3;
        Event event{at, kKindOfStep[step % kKindOfStep.size()], count, {}};
        if (event.kind == Kind::Bytes) {
            const std::span<const uint8_t> bytes = in.Take(count + 1);
            event.bytes.assign(bytes.begin(), bytes.end());
        }
        m_script.push_back(std::move(event));
    }
}

void ScriptedFarSide::Call() {
    Check(++m_calls <= kMaxCalls, "the link keeps calling without waiting: it spins");
    Activate();
}

void ScriptedFarSide::Activate() {
    for (; m_next < m_script.size() && m_script[m_next].at <= m_now; ++m_next) {
        const Event& event = m_script[m_next];
        switch (event.kind) {
        case Kind::Bytes:
            m_arrived.insert(m_arrived.end(), event.bytes.begin(), event.bytes.end());
            break;
        case Kind::HangUp:
            m_hungUp = true;
            m_hangUpReadsFail = event.count % 2 == 1;
            break;
        case Kind::IoError:
            m_errorPending = true;
            break;
        case Kind::Interrupt:
            m_interrupts += event.count + 1;
            break;
        case Kind::NoRoom:
            // The time runs from the event, not from the call that notices it. Count 4 blocks
            // writes for 5 ms, and the limit of 5 bytes a write stays in force afterwards.
            m_noRoomUntil = event.at + milliseconds(event.count + 1);
            m_writeChunk = event.count + 1;
            break;
        case Kind::Backlog:
            m_backlogFrom = event.at;
            // Counts 0 to 30 give 4 to 124 bytes.
            m_backlog = event.count == 31 ? -1 : static_cast<int>(event.count + 1) * 4;
            break;
        }
    }
}

bool ScriptedFarSide::Interrupted() {
    if (m_interrupts == 0)
        return false;
    --m_interrupts;
    errno = EINTR;
    return true;
}

// Call this after Activate: the next event then lies in the future, so each jump in Poll moves the
// clock forward. The end of a full queue matters only to a caller waiting to write.
std::optional<Clock::time_point> ScriptedFarSide::NextChange(bool wantsRoom) const {
    std::optional<Clock::time_point> next;
    if (m_next < m_script.size())
        next = m_script[m_next].at;
    if (wantsRoom && m_noRoomUntil > m_now)
        next = next ? std::min(*next, m_noRoomUntil) : m_noRoomUntil;
    return next;
}

int ScriptedFarSide::Poll(int, short events, short& revents, int timeoutMs) {
    Call();
    Check(timeoutMs >= 0, "poll is never asked to wait for ever");
    const Clock::time_point until = m_now + milliseconds(timeoutMs);
    for (;;) {
        Activate();
        if (Interrupted())
            return -1;
        short ready = 0;
        // An I/O error is shown by one Poll and then cleared, while a hang-up stays for good.
        if (m_errorPending) {
            m_errorPending = false;
            ready |= POLLERR;
        }
        if (m_hungUp)
            ready |= POLLHUP;
        if ((events & POLLIN) && m_readFrom < m_arrived.size())
            ready |= POLLIN;
        if ((events & POLLOUT) && !m_hungUp && m_now >= m_noRoomUntil)
            ready |= POLLOUT;
        if (ready != 0) {
            m_failed = m_failed || (ready & (POLLERR | POLLHUP));
            revents = ready;
            return 1;
        }
        const std::optional<Clock::time_point> next = NextChange(events & POLLOUT);
        // An event exactly at the deadline still counts. With a time-out of 100 ms and bytes due
        // after 30, the clock jumps to 30 and Poll returns there.
        if (!next || *next > until) {
            m_now = until;
            revents = 0;
            return 0;
        }
        m_now = *next;
    }
}

ssize_t ScriptedFarSide::Read(int, void* buffer, std::size_t n) {
    Call();
    if (Interrupted())
        return -1;
    // Bytes that arrived are handed out before a hang-up is shown, so data sent ahead of it is not
    // lost.
    const std::size_t count = std::min(n, m_arrived.size() - m_readFrom);
    if (count > 0) {
        std::memcpy(buffer, m_arrived.data() + m_readFrom, count);
        m_consumed.insert(m_consumed.end(), m_arrived.begin() + static_cast<long>(m_readFrom),
                          m_arrived.begin() + static_cast<long>(m_readFrom + count));
        m_readFrom += count;
        return static_cast<ssize_t>(count);
    }
    if (m_hungUp) {
        m_failed = true;
        if (!m_hangUpReadsFail)
            return 0;
        errno = EIO;
        return -1;
    }
    errno = EAGAIN;
    return -1;
}

ssize_t ScriptedFarSide::Write(int, const void* bytes, std::size_t n) {
    Call();
    if (Interrupted())
        return -1;
    if (m_hungUp) {
        m_failed = true;
        errno = EIO;
        return -1;
    }
    if (m_now < m_noRoomUntil) {
        errno = EAGAIN;
        return -1;
    }
    const std::size_t count = std::min(n, m_writeChunk);
    const auto* from = static_cast<const uint8_t*>(bytes);
    m_written.insert(m_written.end(), from, from + count);
    return static_cast<ssize_t>(count);
}

int ScriptedFarSide::OutputQueued(int) {
    Call();
    if (m_backlog < 0)
        return -1;
    // The driver sends one byte a millisecond of what it reported.
    const auto sent = std::chrono::duration_cast<milliseconds>(m_now - m_backlogFrom).count();
    // A backlog of 40 reads as 25 after 15 ms and stays at 0 from 40 ms on, when the difference
    // turns negative.
    return static_cast<int>(std::max<long long>(0, m_backlog - sent));
}

void ScriptedFarSide::Purge(int) {
    Call();
    // Purged bytes are skipped without entering m_consumed, so they do not count as read by the
    // link.
    m_readFrom = m_arrived.size();
    m_backlog = 0;
}

Clock::time_point ScriptedFarSide::Now() {
    Call();
    return m_now;
}

void ScriptedFarSide::Sleep(Clock::duration duration) {
    Call();
    Check(duration >= Clock::duration::zero() && duration <= kLongestPause,
          "a pause within an exchange is short and never negative");
    // Events passed over by the pause take effect at the next call, which runs Activate first.
    m_now += duration;
}

std::optional<Clock::time_point> ScriptedFarSide::ArrivedBy(std::size_t count) const {
    std::size_t arrived = 0;
    for (const Event& event : m_script) {
        // Other kinds hold no bytes and add nothing. With pieces of 2 and 5 bytes, a count of 6
        // gives the time of the second piece.
        arrived += event.bytes.size();
        if (arrived >= count)
            return event.at;
    }
    return std::nullopt;
}

Bytes ScriptedFarSide::FirstBytes(std::size_t count) const {
    Bytes bytes;
    for (const Event& event : m_script)
        bytes.insert(bytes.end(), event.bytes.begin(), event.bytes.end());
    // The size is only ever cut, so a short script gives fewer bytes and no zeros as padding.
    bytes.resize(std::min(bytes.size(), count));
    return bytes;
}

std::optional<Clock::time_point> ScriptedFarSide::FirstFailure() const {
    for (const Event& event : m_script)
        if (event.kind == Kind::HangUp || event.kind == Kind::IoError)
            return event.at;
    return std::nullopt;
}
