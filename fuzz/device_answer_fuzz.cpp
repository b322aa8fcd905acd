// The simulator's answers to any sequence of requests, from any stored and active state.

#include "fuzz/fuzz_input.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "sim/device_answer.h"

#include <algorithm>

namespace {

// The size test comes first, so the indexed bytes exist when they are read. Byte 2 counts the
// whole frame, its sum byte included, while the sum covers everything before that last byte.
bool IsWholePlainFrame(std::span<const uint8_t> frame) {
    return frame.size() >= kPlainHeaderSize + 1 && frame[0] == kStartByte &&
           frame[2] == frame.size() &&
           frame.back() == PlainFrameSum(frame.data(), static_cast<int>(frame.size() - 1));
}

// A CRC run over a frame together with its own trailing CRC comes to 0, so the two parts need not
// be split.
bool HasCrc(std::span<const uint8_t> frame) {
    return CheckCrc16(frame.data(), static_cast<int>(frame.size())) == 0;
}

void CheckPlayback(const PlaybackState& playback) {
    Check(playback.volume >= kMinVolume && playback.volume <= kMaxVolume, "volume range");
    // Segment 0 is allowed here, but not in the queue below.
    Check(playback.segment >= 0 && playback.segment <= kSegmentCount, "segment range");
    Check(std::ranges::all_of(
              playback.queue,
              [](uint8_t segment) { return segment >= 1 && segment <= kSegmentCount; }),
          "queued segments exist");
}

void CheckAnswer(DeviceState& state, std::span<const uint8_t> request) {
    const std::size_t whole = WholeRequestLength(request);
    Check(whole <= request.size(), "a whole request lies within the bytes");
    if (whole != 0)
        Check(IsWholePlainFrame(request.first(whole)) ||
                  (whole == kModbusFrameSize && HasCrc(request.first(whole))),
              "a whole request is a plain frame or a Modbus request");

    // AnswerRequest changes the state in place, so the copy must be taken before it.
    const DeviceState before = state;
    const DeviceAnswer answer = AnswerRequest(state, request);
    Check(state.activeRate == before.activeRate && state.activeId == before.activeId,
          "only a power cycle changes the active rate and ID");
    // The stored block may be invalid from the start, as the target fills it with raw input. An
    // unchanged block therefore passes, and only a changed one must be valid.
    Check(state.stored == before.stored || ConfigBlockValid(state.stored),
          "only a valid block is stored");
    CheckPlayback(state.playback);
    if (!answer.reply.empty())
        Check(IsWholePlainFrame(answer.reply) ||
                  (HasCrc(answer.reply) && answer.reply[0] == state.activeId),
              "a reply is a right plain frame or a Modbus frame from the device's address");

    const Bytes garbled = GarbleAtWrongRate(request);
    Check(garbled.size() == request.size() && std::ranges::count(garbled, kStartByte) == 0,
          "a garbled request keeps its size and holds no start byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    DeviceState state;
    // Any bytes go in, sealed or not, so PowerUp has to reach a usable state from a broken block
    // too. The factory block is then built from the rate and ID it settled on.
    state.stored.bytes = in.Fill<kConfigBlockSize>();
    PowerUp(state);
    CheckPlayback(state.playback);
    Check(ConfigBlockValid(FactoryBlock(state.activeRate, state.activeId)),
          "a factory block is sealed");
    // Then requests, each after its length byte.
    while (!in.Empty())
        CheckAnswer(state, in.Take(in.Byte()));
    return 0;
}
