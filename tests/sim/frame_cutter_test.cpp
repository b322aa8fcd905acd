// The device's receiver, driven with arrival times instead of a clock.

#include "sim/frame_cutter.h"

#include "protocol/plain_frame.h"
#include "sim/fault_switches.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TimePoint = FrameCutter::TimePoint;

// Feeds bytes to the cutter with made-up arrival times, so frame boundaries are checked exactly
// and without waiting. Take returns the frames that the new bytes complete, while CutAtSilence
// hands over a pending remainder once the line has been quiet long enough. The tests cover the
// ways a frame can end: silence, a complete request, a change of rate and the size limit.
const TimePoint kStart{};
const Bytes kProbe(kProbeRequest.begin(), kProbeRequest.end());

TEST(FrameCutter, SilenceCountsFromTheLastArrival) {
    FrameCutter cutter;
    // Together these are four bytes of a frame whose length byte says five, so only silence can
    // end it.
    const Bytes first{0xF0, 0x00};
    const Bytes second{0x05, 0x01};
    EXPECT_TRUE(cutter.Take(first, 9600, kStart).empty());
    EXPECT_EQ(cutter.CutAtSilence(kStart + 4ms), std::nullopt);
    // Arrived 4 ms later: the gap starts again from here, however late it is looked at.
    EXPECT_TRUE(cutter.Take(second, 9600, kStart + 4ms).empty());
    EXPECT_EQ(cutter.SilenceEnd(), kStart + 4ms + FrameGap(9600));
    // Only 4 ms after the second arrival, but 8 ms after the first. Since the gap at 9600 lies
    // between 4 and 5 ms, counting from the first arrival would cut here.
    EXPECT_EQ(cutter.CutAtSilence(kStart + 8ms), std::nullopt);
    const std::optional<ReceivedFrame> frame = cutter.CutAtSilence(kStart + 9ms);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->bytes, (Bytes{0xF0, 0x00, 0x05, 0x01}));
    EXPECT_EQ(cutter.SilenceEnd(), std::nullopt);
}

TEST(FrameCutter, RequestsSplitAnywhereAreCutWhole) {
    Bytes stream;
    for (int i = 0; i < 7; ++i)
        stream.insert(stream.end(), kProbe.begin(), kProbe.end());
    // The stream is 7 probes of 5 bytes, so pieces run from 1 byte to all 35. Every arrival has
    // the same time, which rules out silence as the cause of a cut.
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        FrameCutter cutter;
        std::vector<ReceivedFrame> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // The last piece may be shorter: with pieces of 4 it holds 3 bytes.
            const std::size_t size = std::min(piece, stream.size() - at);
            for (ReceivedFrame& frame :
                 cutter.Take(std::span(stream).subspan(at, size), 115200, kStart))
                frames.push_back(std::move(frame));
        }
        EXPECT_EQ(frames, std::vector<ReceivedFrame>(7, {kProbe, 115200})) << "pieces of " << piece;
        EXPECT_EQ(cutter.SilenceEnd(), std::nullopt);
    }
}

TEST(FrameCutter, RateChangeEndsTheFrame) {
    FrameCutter cutter;
    EXPECT_TRUE(cutter.Take(std::span(kProbe).first(3), 9600, kStart).empty());
    const std::vector<ReceivedFrame> frames =
        cutter.Take(std::span(kProbe).subspan(3), 4800, kStart + 1ms);
    const std::vector<ReceivedFrame> expected{{Bytes(kProbe.begin(), kProbe.begin() + 3), 9600}};
    EXPECT_EQ(frames, expected);
    // The two bytes sent at 4800 form a frame of their own; they are not joined to the first
    // three, though together they would make a valid probe.
    EXPECT_EQ(cutter.CutAtSilence(kStart + 1s)->bytes, Bytes(kProbe.begin() + 3, kProbe.end()));
}

TEST(FrameCutter, EndlessStreamIsCutAtTheLargestFrame) {
    FrameCutter cutter;
    // One byte more than two full frames, so that something is left pending after both cuts.
    const Bytes filler(2 * kMaxFrameSize + 1, kFillerByte);
    const std::vector<ReceivedFrame> frames = cutter.Take(filler, 9600, kStart);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes.size(), kMaxFrameSize);
    EXPECT_EQ(frames[1].bytes.size(), kMaxFrameSize);
    // What is left goes on at the same rate: more bytes at it are no new frame.
    EXPECT_TRUE(cutter.Take(std::span(filler).first(1), 9600, kStart).empty());
    const std::optional<ReceivedFrame> rest = cutter.CutAtSilence(kStart + 1s);
    ASSERT_TRUE(rest.has_value());
    // One byte left from the long stream plus the one added since.
    EXPECT_EQ(*rest, (ReceivedFrame{Bytes(2, kFillerByte), 9600}));
}

} // namespace
