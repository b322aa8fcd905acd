#include "config_exchange.h"

#include "commands.h"
#include "link/serial_port.h"
#include "plain_frame.h"

#include <algorithm>

namespace {

// A reply counts only when it came whole: a silent device must not look like a zero reply
// whose sums happen to agree.
template <std::size_t N> bool ReceiveWhole(std::array<uint8_t, N>& buffer) {
    if (ReadPort(buffer.data(), static_cast<int>(N)) != static_cast<int>(N))
        return false;
    return buffer[N - 1] == PlainFrameSum(buffer.data(), static_cast<int>(N - 1));
}

void Send(const Bytes& frame) {
    // The reply test decides the outcome, so the write count is not needed.
    WritePort(frame.data(), static_cast<int>(frame.size()));
}

} // namespace

bool WriteConfig(const ConfigBlock& block) {
    Send(BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes));
    std::array<uint8_t, kWriteConfigReplySize> reply{};
    return ReceiveWhole(reply);
}

bool ReadConfig(ConfigBlock& block) {
    Send(BuildPlainFrame(0, CMD_READ_CONFIG));
    std::array<uint8_t, kReadConfigReplySize> reply{};
    if (!ReceiveWhole(reply))
        return false;
    ConfigBlock received;
    std::copy_n(reply.begin() + kPlainHeaderSize, kConfigBlockSize, received.bytes.begin());
    if (!ConfigBlockValid(received))
        return false;
    block = received;
    return true;
}
