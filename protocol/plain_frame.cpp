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
    frame.push_back(static_cast<uint8_t>(kPlainHeaderSize + data.size() + 1));
    frame.push_back(command);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(PlainFrameSum(frame.data(), static_cast<int>(frame.size())));
    return frame;
}
