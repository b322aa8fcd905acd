/*
 * Splits the incoming bytes into requests. Take collects them and hands out frames that it
 * recognises by their own framing, or cuts at a change of speed or at the size limit; what is left
 * waits in m_pending until CutAtSilence, called once SilenceEnd is reached, releases it. Frames
 * come out in order of arrival.
 */
#include "frame_cutter.h"

#include "sim/device_answer.h"

#include <algorithm>
#include <utility>

namespace {

constexpr auto kMinFrameGap = std::chrono::milliseconds(5);

} // namespace

// A real device ends a frame after 3.5 character times of silence; a pseudo-terminal moves
// bytes in bursts, so the gap is never shorter than a few milliseconds.
std::chrono::steady_clock::duration FrameGap(int lineSpeed) {
    if (lineSpeed <= 0)
        return kMinFrameGap;
    // 3.5 characters of 10 bits are 35 bit times: 3645 microseconds at 9600, raised to 5 ms below,
    // but 7291 at 4800.
    const auto charTimes = std::chrono::microseconds(35LL * 1'000'000 / lineSpeed);
    return std::max<std::chrono::steady_clock::duration>(charTimes, kMinFrameGap);
}

std::vector<ReceivedFrame> FrameCutter::Take(std::span<const uint8_t> bytes, int lineSpeed,
                                             TimePoint at) {
    std::vector<ReceivedFrame> frames;
    // An empty read must not restart the silence clock.
    if (bytes.empty())
        return frames;
    // A new rate means the tool has reopened the port: a new frame.
    if (!m_pending.bytes.empty() && lineSpeed != m_pending.lineSpeed)
        frames.push_back(std::exchange(m_pending, {}));
    m_pending.lineSpeed = lineSpeed;
    m_lastArrival = at;
    while (!bytes.empty()) {
        // Never 0, since a full buffer is handed out below before the next round; otherwise the
        // loop would not advance.
        const std::size_t room = kMaxFrameSize - m_pending.bytes.size();
        const std::span<const uint8_t> piece = bytes.first(std::min(room, bytes.size()));
        bytes = bytes.subspan(piece.size());
        m_pending.bytes.insert(m_pending.bytes.end(), piece.begin(), piece.end());
        // A burst can hold several requests, so the start is tested again after each cut.
        while (const std::size_t whole = WholeRequestLength(m_pending.bytes)) {
            const auto end = m_pending.bytes.begin() + static_cast<std::ptrdiff_t>(whole);
            frames.push_back({Bytes(m_pending.bytes.begin(), end), lineSpeed});
            m_pending.bytes.erase(m_pending.bytes.begin(), end);
        }
        if (m_pending.bytes.size() == kMaxFrameSize) {
            frames.push_back(std::move(m_pending));
            m_pending = {{}, lineSpeed};
        }
    }
    return frames;
}

std::optional<FrameCutter::TimePoint> FrameCutter::SilenceEnd() const {
    if (m_pending.bytes.empty())
        return std::nullopt;
    return m_lastArrival + FrameGap(m_pending.lineSpeed);
}

std::optional<ReceivedFrame> FrameCutter::CutAtSilence(TimePoint now) {
    const std::optional<TimePoint> end = SilenceEnd();
    if (!end || now < *end)
        return std::nullopt;
    return std::exchange(m_pending, {});
}
