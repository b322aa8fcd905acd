#include "zarq_device.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMinFrameGap = std::chrono::milliseconds(5);
constexpr auto kIdleCheck = std::chrono::milliseconds(150);
constexpr auto kWriteTimeout = std::chrono::seconds(1);
// Longer than any frame of either protocol: a stream without pauses is cut here.
constexpr std::size_t kMaxFrameSize = 512;
constexpr int kBitsPerByte = 10; // start, 8 data, stop

// A real device ends a frame after 3.5 character times of silence; a pseudo-terminal moves
// bytes in bursts, so the gap is never shorter than a few milliseconds.
Clock::duration FrameGap(int lineSpeed) {
    if (lineSpeed <= 0)
        return kMinFrameGap;
    const auto charTimes = std::chrono::microseconds(35LL * 1'000'000 / lineSpeed);
    return std::max<Clock::duration>(charTimes, kMinFrameGap);
}

Clock::duration LineTime(std::size_t byteCount, int rate) {
    if (rate <= 0)
        return {};
    return std::chrono::microseconds(static_cast<long long>(byteCount) * kBitsPerByte * 1'000'000 /
                                     rate);
}

std::string HexText(const Bytes& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        std::array<char, 4> hex{};
        std::snprintf(hex.data(), hex.size(), "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += hex.data();
    }
    return text;
}

int PollTimeout(Clock::duration left) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}

} // namespace

ZarqDevice::ZarqDevice(ZarqOptions options)
    : m_options(std::move(options)), m_faults(m_options.faults) {
    m_state.stored =
        m_options.storedConfig.value_or(FactoryBlock(m_options.rate, m_options.deviceId));
    PowerUp(m_state);
    // The device starts at the rate and ID it was given, whatever its stored block says.
    m_state.activeRate = m_options.rate;
    m_state.activeId = m_options.deviceId;
}

ZarqDevice::~ZarqDevice() {
    Stop();
}

bool ZarqDevice::Start() {
    if (m_thread.joinable())
        return false;
    auto pty = std::make_unique<PseudoTerminal>();
    if (!pty->IsOpen())
        return false;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_pty = std::move(pty);
    {
        std::lock_guard lock(m_mutex);
        m_slavePath = m_pty->SlavePath();
    }
    m_thread = std::thread(&ZarqDevice::Run, this);
    return true;
}

void ZarqDevice::Stop() {
    if (!m_thread.joinable())
        return;
    // The eventfd stays readable from here on, which every wait of the thread watches.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    close(m_wakeFd);
    m_wakeFd = -1;
    m_pty.reset();
}

void ZarqDevice::Run() {
    ReceivedFrame pending;
    Clock::time_point lastByte;
    Clock::time_point nextIdleCheck = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= nextIdleCheck) {
            m_pty->ClearStaleExclusive();
            nextIdleCheck = now + kIdleCheck;
        }
        Clock::time_point wakeAt = nextIdleCheck;
        if (!pending.bytes.empty())
            wakeAt = std::min(wakeAt, lastByte + FrameGap(pending.lineSpeed));

        std::array<pollfd, 2> fds{
            {{m_wakeFd, POLLIN, 0}, {m_pty->IsOpen() ? m_pty->MasterFd() : -1, POLLIN, 0}}};
        const int ready = poll(fds.data(), fds.size(), PollTimeout(wakeAt - now));
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        if (!pending.bytes.empty() && Clock::now() - lastByte >= FrameGap(pending.lineSpeed))
            Serve(std::exchange(pending, {}));
        if (!m_pty->IsOpen())
            continue; // hung up while serving
        if (fds[1].revents & POLLIN) {
            std::array<uint8_t, 512> chunk{};
            const ssize_t count = read(fds[1].fd, chunk.data(), chunk.size());
            if (count > 0) {
                const int speed = m_pty->LineSpeed();
                // A new rate means the tool has reopened the port: a new frame.
                if (!pending.bytes.empty() && speed != pending.lineSpeed)
                    Serve(std::exchange(pending, {}));
                pending.lineSpeed = speed;
                pending.bytes.insert(pending.bytes.end(), chunk.begin(), chunk.begin() + count);
                lastByte = Clock::now();
                while (const std::size_t whole = WholeRequestLength(pending.bytes)) {
                    ReceivedFrame request{
                        Bytes(pending.bytes.begin(), pending.bytes.begin() + whole), speed};
                    pending.bytes.erase(pending.bytes.begin(), pending.bytes.begin() + whole);
                    Serve(std::move(request));
                }
                if (pending.bytes.size() >= kMaxFrameSize)
                    Serve(std::exchange(pending, {}));
            }
        } else if (fds[1].revents != 0 && !PauseFor(kMinFrameGap)) {
            return; // an error state of the master: do not spin on it
        }
    }
}

void ZarqDevice::Serve(ReceivedFrame frame) {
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
        m_frames.push_back(frame);
    }
    m_changed.notify_all();
    Log("<- " + HexText(frame.bytes) + " at " + std::to_string(frame.lineSpeed) +
        " bit/s: " + answer.log);

    if (faults.hangUp) {
        m_pty->CloseMaster();
        {
            std::lock_guard lock(m_mutex);
            m_hungUp = true;
        }
        m_changed.notify_all();
        Log("hung up");
        return;
    }
    if (answer.reply.empty())
        return;
    if (faults.silent) {
        Log("-> nothing (silent)");
        return;
    }
    const Bytes reply = ApplyFaults(std::move(answer.reply), faults);
    Clock::duration delay = faults.extraDelay;
    if (m_options.emulateLineTime)
        delay += LineTime(frame.bytes.size() + reply.size(), rate) + m_options.turnaround;
    if (!PauseFor(delay))
        return;
    if (!SendReply(reply)) {
        Log("-> reply not taken by the line");
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_replies;
    }
    m_changed.notify_all();
    Log("-> " + HexText(reply));
}

bool ZarqDevice::SendReply(const Bytes& reply) {
    const Clock::time_point deadline = Clock::now() + kWriteTimeout;
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t count = write(m_pty->MasterFd(), reply.data() + sent, reply.size() - sent);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        std::array<pollfd, 2> fds{{{m_wakeFd, POLLIN, 0}, {m_pty->MasterFd(), POLLOUT, 0}}};
        const Clock::time_point now = Clock::now();
        if (now >= deadline || poll(fds.data(), fds.size(), PollTimeout(deadline - now)) <= 0 ||
            fds[0].revents != 0)
            return false;
    }
    return true;
}

bool ZarqDevice::PauseFor(std::chrono::nanoseconds duration) const {
    const Clock::time_point until = Clock::now() + duration;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return true;
        pollfd wake{m_wakeFd, POLLIN, 0};
        const int ready = poll(&wake, 1, PollTimeout(until - now));
        if (ready > 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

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
    return m_frames;
}

void ZarqDevice::ClearFrames() {
    std::lock_guard lock(m_mutex);
    m_frames.clear();
}

bool ZarqDevice::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

std::size_t ZarqDevice::ReplyCount() const {
    std::lock_guard lock(m_mutex);
    return m_replies;
}

bool ZarqDevice::WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_replies >= count; });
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
    PowerUp(m_state);
}

FaultSwitches ZarqDevice::Faults() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void ZarqDevice::SetFaults(const FaultSwitches& faults) {
    std::lock_guard lock(m_mutex);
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
