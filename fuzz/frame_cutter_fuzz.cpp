// The simulator's receiver: bytes in pieces, rate changes and silences in any order.

#include "fuzz/fuzz_input.h"
#include "sim/device_answer.h"
#include "sim/frame_cutter.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, 8> kSpeeds{-1, 4800, 9600, 14400, 19200, 38400, 57600, 115200};

class Receiver {
public:
    void Arrive(std::span<const uint8_t> bytes, int speed, FrameCutter::TimePoint at) {
        m_sent.insert(m_sent.end(), bytes.begin(), bytes.end());
        m_speeds.insert(m_speeds.end(), bytes.size(), speed);
        for (const ReceivedFrame& frame : m_cutter.Take(bytes, speed, at)) {
            // Cut early only when whole, full, or by the new rate of the bytes after it.
            Check(WholeRequestLength(frame.bytes) == frame.bytes.size() ||
                      frame.bytes.size() == kMaxFrameSize || frame.lineSpeed != speed,
                  "a frame ends early only at a whole request, its largest size or a new rate");
            Collect(frame);
        }
    }

    void Wait(FrameCutter::TimePoint now) {
        const std::optional<FrameCutter::TimePoint> end = m_cutter.SilenceEnd();
        const std::optional<ReceivedFrame> frame = m_cutter.CutAtSilence(now);
        Check(frame.has_value() == (end && now >= *end), "a frame ends at its silence, not before");
        if (frame)
            Collect(*frame);
        Check(m_cutter.SilenceEnd().has_value() == (m_cut < m_sent.size()),
              "a silence is awaited exactly while bytes are pending");
    }

    void Finish(FrameCutter::TimePoint now) {
        Wait(now + std::chrono::hours(1));
        Check(m_cut == m_sent.size(), "every byte ends up in a frame");
    }

private:
    void Collect(const ReceivedFrame& frame) {
        Check(!frame.bytes.empty() && frame.bytes.size() <= kMaxFrameSize, "frame size");
        Check(m_cut + frame.bytes.size() <= m_sent.size(), "no frame holds bytes never sent");
        Check(std::equal(frame.bytes.begin(), frame.bytes.end(), m_sent.begin() + m_cut),
              "frames hold the bytes in the order they came");
        Check(std::all_of(m_speeds.begin() + m_cut, m_speeds.begin() + m_cut + frame.bytes.size(),
                          [&](int speed) { return speed == frame.lineSpeed; }),
              "a frame's bytes all came at its speed");
        const std::size_t whole = WholeRequestLength(frame.bytes);
        Check(whole == 0 || whole == frame.bytes.size(),
              "a frame starting with a whole request is that request");
        m_cut += frame.bytes.size();
    }

    FrameCutter m_cutter;
    Bytes m_sent;
    std::vector<int> m_speeds;
    std::size_t m_cut = 0;
};

} // namespace

// Each step is a byte: its low two bits say what happens, the rest how much.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Receiver receiver;
    FrameCutter::TimePoint now{};
    int speed = 9600;
    while (!in.Empty()) {
        const uint8_t step = in.Byte();
        const unsigned amount = step >> 2;
        switch (step & 3) {
        case 0: // the far side sets another rate
            speed = kSpeeds[amount % kSpeeds.size()];
            break;
        case 1: // time passes: amount x 250 us, and the device looks
            now += std::chrono::microseconds(250 * amount);
            receiver.Wait(now);
            break;
        default: // bytes arrive: amount of them, or with a length byte for long pieces
            receiver.Arrive(in.Take(amount == 63 ? in.Word() : amount), speed, now);
            break;
        }
    }
    receiver.Finish(now);
    return 0;
}
