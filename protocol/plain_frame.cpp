/*
 * Builds and checks frames whose third byte states the whole size and whose last byte is
 * PlainFrameSum of all bytes before it.
 */
#include "plain_frame.h"

#include <algorithm>

uint8_t PlainFrameSum(const uint8_t* bytes, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

Bytes BuildPlainFrame(uint8_t address, uint8_t command, std::span<const uint8_t> data) {
    // The length byte must equal the frame size, so the data is cut where a byte can no
    // longer hold the size.
    data = data.first(std::min(data.size(), kMaxPlainData));
    Bytes frame;
    frame.reserve(kPlainHeaderSize + data.size() + 1);
    frame.push_back(kStartByte);
    frame.push_back(address);
    // With 250 data bytes this is 4 + 250 + 1 = 255, the largest value the byte holds.
    frame.push_back(static_cast<uint8_t>(kPlainHeaderSize + data.size() + 1));
    frame.push_back(command);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(PlainFrameSum(frame.data(), static_cast<int>(frame.size())));
    return frame;
}

FrameFault CheckWholeFrame(std::span<const uint8_t> bytes, std::size_t size, uint8_t command) {
    // A size below 5 has no room for header and sum; refusing it and short input first keeps the
    // indexing below in range.
    if (size < kPlainHeaderSize + 1 || bytes.size() < size)
        return FrameFault::Short;
    if (bytes[0] != kStartByte || bytes[2] != size || bytes[3] != command)
        return FrameFault::Header;
    if (bytes[size - 1] != PlainFrameSum(bytes.data(), static_cast<int>(size - 1)))
        return FrameFault::Sum;
    return FrameFault::None;
}
