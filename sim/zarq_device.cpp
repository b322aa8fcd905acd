#include "zarq_device.h"

#include "protocol/commands.h"
#include "protocol/hex_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Holds a master that keeps reporting an error to about 200 turns a second.
constexpr auto kErrorPause = std::chrono::milliseconds(5);
// Also the longest sleep of Run, since NextWake starts from the next idle check.
constexpr auto kIdleCheck = std::chrono::milliseconds(150);
// Counted from the moment a write is started, not from when it was due.
constexpr auto kWriteTimeout = std::chrono::seconds(1);
// How long a cut-short reply may wait to be read before the line goes anyway, and how
// often the device looks. A tool waiting in its read takes the bytes before the device can
// see them queued, so the wait must end well within the tool's read time-out (n + 100 ms from
// its request's end, while the reply comes a turnaround after that).
constexpr auto kHangUpReadWait = std::chrono::milliseconds(50);
constexpr auto kHangUpCheck = std::chrono::milliseconds(1);
constexpr int kBitsPerByte = 10; // start, 8 data, stop
// After the purge has done its work on the tool's side, so it cannot remove the bytes.
constexpr auto kInjectionDelay = std::chrono::milliseconds(1);

// Example: 8 bytes at 9600 bit/s take 8 * 10 * 1,000,000 / 9600 = 8333 µs, rounded down. The count
// is widened first because 512 bytes already give 5,120,000,000, too much for 32 bits. A rate of 0
// or less gives no time instead of a division by zero.
Clock::duration LineTime(std::size_t byteCount, int rate) {
    if (rate <= 0)
        return {};
    return std::chrono::microseconds(static_cast<long long>(byteCount) * kBitsPerByte * 1'000'000 /
                                     rate);
}

// To the nanosecond: a wait rounded up to whole milliseconds would send a reply at 115200
// bit/s, due after 1.39 ms, after 2 ms or more.
timespec PollTimeout(Clock::duration left) {
    // A due time already past becomes a zero wait. ppoll refuses a negative one with EINVAL, and
    // Run would end on that.
    constexpr auto kLongest = std::chrono::seconds(60);
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::clamp<Clock::duration>(left, Clock::duration::zero(), kLongest));
    // ppoll wants the nanoseconds below one second, so whole seconds are split off: 1.39 ms
    // becomes 0 s and 1,390,000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((wait - seconds).count())};
}

} // namespace

// m_faults is copied from m_options, not from the moved-from parameter; this relies on m_options
// being declared before m_faults.
ZarqDevice::ZarqDevice(ZarqOptions options)
    : m_options(std::move(options)), m_faults(m_options.faults) {
    // Must come before PowerUp, which takes its values from the stored block.
    m_state.stored =
        m_options.storedConfig.value_or(FactoryBlock(m_options.rate, m_options.deviceId));
    PowerUp(m_state);
    // The device starts at the rate and ID it was given, whatever its stored block says.
    m_state.activeRate = m_options.rate;
    m_state.activeId = m_options.deviceId;
}

// The thread uses this object's members, and destroying a joinable std::thread would terminate the
// program.
ZarqDevice::~ZarqDevice() {
    Stop();
}

bool ZarqDevice::Start() {
    // A thread that ended by itself after an error is still joinable, so it also counts as running
    // until Stop().
    if (m_thread.joinable())
        return false;
    auto pty = std::make_unique<PseudoTerminal>();
    // ReadInput takes the first byte of each read as a status byte; without packet mode it would
    // swallow a data byte.
    if (!pty->IsOpen() || !pty->EnterPacketMode())
        return false;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_pty = std::move(pty);
    {
        std::lock_guard lock(m_mutex);
        m_slavePath = m_pty->SlavePath();
    }
    // Started last: Run uses m_wakeFd and m_pty without a lock, so both must be in place.
    m_thread = std::thread(&ZarqDevice::Run, this);
    return true;
}

// Must not be called from the log callback, which runs on the device's thread: a thread cannot
// join itself.
void ZarqDevice::Stop() {
    if (!m_thread.joinable())
        return;
    // The eventfd stays readable from here on, which every wait of the thread watches.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    // The descriptor and the terminal may go only after the join, as the thread uses both until it
    // returns.
    m_thread.join();
    close(m_wakeFd);
    m_wakeFd = -1;
    m_pty.reset();
}

void ZarqDevice::Run() {
    Clock::time_point nextIdleCheck = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= nextIdleCheck) {
            m_pty->ClearStaleExclusive();
            nextIdleCheck = now + kIdleCheck;
        }
        // After a hang-up the entry holds -1, which ppoll skips; the thread then lives on with its
        // timers until Stop().
        const int master = m_pty->IsOpen() ? m_pty->MasterFd() : -1;
        // POLLOUT is asked for only while a write waits. An idle line mostly has room, so asking
        // always would make ppoll return at once, turn after turn.
        const short events = m_outgoing ? POLLIN | POLLOUT : POLLIN;
        std::array<pollfd, 2> fds{{{m_wakeFd, POLLIN, 0}, {master, events, 0}}};
        const timespec timeout = PollTimeout(NextWake(nextIdleCheck) - now);
        const int ready = ppoll(fds.data(), fds.size(), &timeout, nullptr);
        // An interrupted wait leaves revents at the 0 set above, so the turn goes on as after a
        // time-out.
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        const bool readable = (fds[1].revents & POLLIN) != 0;
        const int received = readable ? ReadInput() : 0;
        // Input read in this turn outranks an error flag: the pause comes only when nothing was
        // received.
        const bool failed = received < 0 || (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL));
        if (failed && received <= 0 && !PauseFor(kErrorPause))
            return; // an error state of the master: do not spin on it
        // Bytes that were waiting have arrived already: only a drained line can be silent.
        if (received <= 0)
            if (std::optional<ReceivedFrame> frame = m_cutter.CutAtSilence(Clock::now()))
                Serve(std::move(*frame), Clock::now());
        SendDue(Clock::now());
        HangUpOnceRead(Clock::now());
    }
}

// The earliest moment at which Run has something to do without input. It may lie in the past,
// which PollTimeout turns into no wait.
Clock::time_point ZarqDevice::NextWake(Clock::time_point idleCheck) const {
    Clock::time_point wakeAt = idleCheck;
    if (const std::optional<Clock::time_point> silence = m_cutter.SilenceEnd())
        wakeAt = std::min(wakeAt, *silence);
    // No event tells that the tool has read its bytes, so HangUpOnceRead has to look again and
    // again.
    if (m_hangUp)
        wakeAt = std::min(wakeAt, Clock::now() + kHangUpCheck);
    // Queued writes cannot start before this one is done. Counting their due times, perhaps past
    // already, would make Run spin while the line is full.
    if (m_outgoing)
        return std::min(wakeAt, m_outgoing->deadline);
    if (!m_replyQueue.empty())
        wakeAt = std::min(wakeAt, m_replyQueue.front().due);
    if (!m_unaskedQueue.empty())
        wakeAt = std::min(wakeAt, m_unaskedQueue.front().due);
    return wakeAt;
}

int ZarqDevice::ReadInput() {
    std::array<uint8_t, 1 + kMaxFrameSize> packet{}; // the status byte, then the data
    const ssize_t count = read(m_pty->MasterFd(), packet.data(), packet.size());
    // An empty or interrupted read is not an error: 0 lets Run check for silence, while -1 makes
    // it pause.
    if (count <= 0)
        return count < 0 && errno != EAGAIN && errno != EINTR ? -1 : 0;
    // Taken right after the read, because both the silence and the reply's due time count from it.
    const Clock::time_point at = Clock::now();
    if (packet[0] != TIOCPKT_DATA) {
        SeeStatus(packet[0], at);
        // The count is positive, so Run does not take this turn for a silent line.
        return static_cast<int>(count);
    }
    const auto bytes = std::span(packet).subspan(1, static_cast<std::size_t>(count) - 1);
    Echo(bytes, at);
    const int speed = m_pty->LineSpeed();
    // Take returns a vector of its own, so HangUp may reset m_cutter while this loop still runs.
    for (ReceivedFrame& frame : m_cutter.Take(bytes, speed, at)) {
        Serve(std::move(frame), at);
        if (!m_pty->IsOpen())
            break; // hung up while serving
    }
    return static_cast<int>(count);
}

void ZarqDevice::Echo(std::span<const uint8_t> bytes, Clock::time_point at) {
    std::optional<std::chrono::milliseconds> after;
    {
        std::lock_guard lock(m_mutex);
        after = m_faults.echoAfter;
    }
    if (!after || bytes.empty())
        return;
    // A line gives the bytes back as they are carried, one every ten bit times.
    const Clock::duration byteTime =
        m_options.emulateLineTime ? LineTime(1, m_pty->LineSpeed()) : Clock::duration{};
    Clock::time_point due = at + *after;
    for (const uint8_t byte : bytes) {
        due += byteTime;
        m_lastEchoDue = std::max(due, m_lastEchoDue);
        QueueUnasked({Bytes{byte}, m_lastEchoDue, Sending::Echo});
    }
}

void ZarqDevice::SeeStatus(uint8_t status, Clock::time_point at) {
    // Only a purge of the tool's input matters: a flush of its output removes no reply.
    if ((status & TIOCPKT_FLUSHREAD) == 0)
        return;
    Bytes injection;
    {
        std::lock_guard lock(m_mutex);
        ++m_purges;
        // Copied, not used up: each purge seen brings the bytes again for as long as the fault is
        // set.
        injection = m_faults.injectAfterPurge;
    }
    m_changed.notify_all();
    Log("purge seen");
    if (!injection.empty())
        QueueUnasked({std::move(injection), at + kInjectionDelay, Sending::Injection});
}

void ZarqDevice::QueueUnasked(Unasked bytes) {
    // Finds the first entry due later, so equal times keep their order of arrival: a new 20 among
    // 10, 20, 30 goes right before 30.
    const auto later = std::ranges::upper_bound(m_unaskedQueue, bytes.due, {}, &Unasked::due);
    m_unaskedQueue.insert(later, std::move(bytes));
}

void ZarqDevice::Serve(ReceivedFrame frame, Clock::time_point at) {
    DeviceAnswer answer;
    FaultSwitches faults;
    int rate = 0;
    {
        std::lock_guard lock(m_mutex);
        rate = m_state.activeRate;
        if (frame.lineSpeed == rate) {
            const ConfigBlock stored = m_state.stored;
            answer = AnswerRequest(m_state, frame.bytes);
            if (m_faults.forgetWrites && m_state.stored != stored) {
                m_state.stored = stored;
                answer.log += " (forgotten)";
            }

        } else if (m_options.garbageAtWrongRate)
            answer = {GarbleAtWrongRate(frame.bytes), "garbled at a wrong rate"};
        else
            answer = {{}, "ignored at a wrong rate"};
        faults = m_faults;
        // This reply still goes; nothing after it.
        if (faults.silentAfterWrite && !faults.silent && frame.bytes.size() > 3 &&
            frame.bytes[3] == CMD_WRITE_CONFIG) {
            m_faults.silent = true;
            answer.log += " (then silent)";
        }
    }
    if (Logs())
        Log("<- " + HexLine(frame.bytes) + " at " + std::to_string(frame.lineSpeed) +
            " bit/s: " + answer.log);
    const std::size_t requestSize = frame.bytes.size();
    const int lineSpeed = frame.lineSpeed;
    Record(std::move(frame));

    if (faults.hangUp) {
        HangUp();
        return;
    }
    if (answer.reply.empty())
        return;
    if (faults.silent) {
        Log("-> nothing (silent)");
        return;
    }
    Bytes reply = ApplyFaults(std::move(answer.reply), faults);
    const bool hangUpAfter = faults.hangUpAfter >= 0;
    if (hangUpAfter) {
        reply.resize(std::min(reply.size(), static_cast<std::size_t>(faults.hangUpAfter)));
        // Once: the line is gone after this reply.
        std::lock_guard lock(m_mutex);
        m_faults.hangUpAfter = -1;
    }
    // An adapter that holds the bytes it receives back holds the reply back too.
    Clock::duration delay =
        faults.extraDelay + faults.echoAfter.value_or(std::chrono::milliseconds{});
    // Both cross the tool's line at its speed (garbage at a wrong rate too).
    if (m_options.emulateLineTime)
        delay += LineTime(requestSize + reply.size(), lineSpeed) + m_options.turnaround;
    // One reply after the other, as a device that handles one request at a time.
    m_lastReplyDue = std::max(at, m_lastReplyDue) + delay;
    m_replyQueue.push_back({std::move(reply), lineSpeed, m_lastReplyDue, hangUpAfter});
}

void ZarqDevice::Record(ReceivedFrame frame) {
    {
        std::lock_guard lock(m_mutex);
        m_frames.push_back(std::move(frame));
        // One frame came in, so dropping one is enough. m_frameCount goes on counting, so
        // WaitForFrames works beyond the limit.
        if (m_frames.size() > m_options.frameRecordLimit)
            m_frames.pop_front();
        ++m_frameCount;
    }
    m_changed.notify_all();
}

void ZarqDevice::HangUp() {
    {
        // Set first: whoever sees the line go finds HungUp() true.
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
    }
    m_pty->CloseMaster();
    // What still waits must go too: pending bytes would be cut and served later, and past due
    // times would keep Run from sleeping.
    m_cutter = {};
    m_replyQueue.clear();
    m_unaskedQueue.clear();
    m_outgoing.reset();
    m_hangUp.reset();
    m_changed.notify_all();
    Log("hung up");
}

void ZarqDevice::SendDue(Clock::time_point now) {
    // An unfinished write goes on before a new one starts, so the bytes of two writes do not mix.
    // The line is checked each round because StartNextOutput may hang up.
    while (m_pty->IsOpen() && (m_outgoing || StartNextOutput(now)))
        if (!WriteOutgoing(now))
            return;
}

bool ZarqDevice::StartNextOutput(Clock::time_point now) {
    while (m_pty->IsOpen()) {
        if (!m_unaskedQueue.empty() &&
            (m_replyQueue.empty() || m_unaskedQueue.front().due <= m_replyQueue.front().due)) {
            // The other queue's head is not due earlier, so nothing can go yet.
            if (m_unaskedQueue.front().due > now)
                return false;
            Unasked next = std::move(m_unaskedQueue.front());
            m_unaskedQueue.pop_front();
            m_outgoing = Outgoing{std::move(next.bytes), 0, now + kWriteTimeout, false, next.kind};
            return true;
        }
        if (m_replyQueue.empty() || m_replyQueue.front().due > now)
            return false;
        PendingReply next = std::move(m_replyQueue.front());
        m_replyQueue.pop_front();
        const int speed = m_pty->LineSpeed();
        if (speed != next.lineSpeed) {
            if (!m_options.garbageAtWrongRate) {
                Log("-> nothing: the line changed to " + std::to_string(speed) +
                    " bit/s before the reply was due");
                // Serve has already cleared the fault, so the hang-up must happen here even though
                // its reply is dropped.
                if (next.hangUpAfter)
                    HangUp();
                continue;
            }
            next.bytes = GarbleAtWrongRate(next.bytes);
        }
        m_outgoing = Outgoing{std::move(next.bytes), 0, now + kWriteTimeout, next.hangUpAfter,
                              Sending::Reply};
        return true;
    }
    return false;
}

bool ZarqDevice::WriteOutgoing(Clock::time_point now) {
    Outgoing& out = *m_outgoing;
    while (out.sent < out.bytes.size()) {
        const ssize_t count =
            write(m_pty->MasterFd(), out.bytes.data() + out.sent, out.bytes.size() - out.sent);
        if (count > 0) {
            // The line may take only a part: if 10 of 26 bytes went, the next write, perhaps in a
            // later turn, starts at offset 10 with 16 left.
            out.sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // Past the deadline, or on another error, the rest is given up so that later replies are
        // not blocked.
        if ((count == 0 || errno == EAGAIN) && now < out.deadline)
            return false; // the line's queue is full: wait for room
        if (Logs())
            Log("-> " + std::to_string(out.bytes.size() - out.sent) +
                " bytes not taken by the line");
        break;
    }
    // A reply cut to 0 bytes is not counted as sent, yet its hang-up is still set up below.
    const bool whole = out.sent == out.bytes.size() && !out.bytes.empty();
    if (whole && out.kind == Sending::Reply) {
        {
            std::lock_guard lock(m_mutex);
            ++m_replies;
        }
        m_changed.notify_all();
    }
    if (whole && Logs())
        Log(SentLine(out));
    if (out.hangUpAfter)
        m_hangUp = PendingHangUp{now + kHangUpReadWait, false};
    // Comes last, since out refers to the object inside m_outgoing.
    m_outgoing.reset();
    return true;
}

std::string ZarqDevice::SentLine(const Outgoing& out) {
    switch (out.kind) {
    case Sending::Echo:
        return "echoed " + HexLine(out.bytes);
    case Sending::Injection:
        return "-> " + HexLine(out.bytes) + " (after a purge)";
    case Sending::Reply:
        break;
    }
    return "-> " + HexLine(out.bytes);
}

void ZarqDevice::HangUpOnceRead(Clock::time_point now) {
    if (!m_hangUp)
        return;
    const int queued = m_pty->SlaveInputQueued();
    // An empty queue means the tool has read only if bytes were seen there before. Counts of 5, 5,
    // 0 hang up at the third look; if the tool was quicker and only 0 is seen, the time limit
    // decides.
    m_hangUp->seenQueued = m_hangUp->seenQueued || queued > 0;
    if ((m_hangUp->seenQueued && queued <= 0) || now >= m_hangUp->latest)
        HangUp();
}

bool ZarqDevice::PauseFor(std::chrono::nanoseconds duration) const {
    const Clock::time_point until = Clock::now() + duration;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return true;
        // Only the stop signal is watched, so a ready descriptor means Stop(). After a signal the
        // loop waits for what is left of the time.
        pollfd wake{m_wakeFd, POLLIN, 0};
        const timespec timeout = PollTimeout(until - now);
        const int ready = ppoll(&wake, 1, &timeout, nullptr);
        if (ready > 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Called without m_mutex held, so the callback may use the getters, which lock it; the device
// serves nothing until the callback returns.
void ZarqDevice::Log(const std::string& line) const {
    if (m_options.log)
        m_options.log(line);
}

std::string ZarqDevice::SlavePath() const {
    std::lock_guard lock(m_mutex);
    return m_slavePath;
}

std::vector<ReceivedFrame> ZarqDevice::Frames() const {
    std::lock_guard lock(m_mutex);
    return {m_frames.begin(), m_frames.end()};
}

std::size_t ZarqDevice::FrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frameCount;
}

void ZarqDevice::ClearFrames() {
    std::lock_guard lock(m_mutex);
    m_frames.clear();
    // Waiting starts from zero again, so clear before sending the request whose frame is awaited.
    m_frameCount = 0;
}

bool ZarqDevice::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // The condition is checked before the first wait, so frames already received count. The wait
    // releases the mutex, without which the device thread could not record any.
    return m_changed.wait_for(lock, timeout, [&] { return m_frameCount >= count; });
}

std::size_t ZarqDevice::ReplyCount() const {
    std::lock_guard lock(m_mutex);
    return m_replies;
}

bool ZarqDevice::WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // ClearFrames does not reset this count: with 4 replies so far, wait for 5 to see the next
    // one.
    return m_changed.wait_for(lock, timeout, [&] { return m_replies >= count; });
}

std::size_t ZarqDevice::PurgeCount() const {
    std::lock_guard lock(m_mutex);
    return m_purges;
}

bool ZarqDevice::WaitForPurges(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_purges >= count; });
}

ConfigBlock ZarqDevice::StoredConfig() const {
    std::lock_guard lock(m_mutex);
    return m_state.stored;
}

void ZarqDevice::SetStoredConfig(const ConfigBlock& block) {
    std::lock_guard lock(m_mutex);
    m_state.stored = block;
}

int ZarqDevice::ActiveRate() const {
    std::lock_guard lock(m_mutex);
    return m_state.activeRate;
}

uint8_t ZarqDevice::ActiveId() const {
    std::lock_guard lock(m_mutex);
    return m_state.activeId;
}

void ZarqDevice::PowerCycle() {
    std::lock_guard lock(m_mutex);
    // Touches the device state only: replies already queued still go out, and faults, records and
    // counters stay.
    PowerUp(m_state);
}

FaultSwitches ZarqDevice::Faults() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void ZarqDevice::SetFaults(const FaultSwitches& faults) {
    std::lock_guard lock(m_mutex);
    // Replaces the whole set. Replies already queued keep the bytes and due times they were given.
    m_faults = faults;
}

PlaybackState ZarqDevice::Playback() const {
    std::lock_guard lock(m_mutex);
    return m_state.playback;
}

bool ZarqDevice::HungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}
