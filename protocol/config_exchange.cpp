#include "config_exchange.h"

#include "commands.h"
#include "link/serial_port.h"
#include "plain_frame.h"
#include "quiet_line.h"
#include "reply_window.h"

#include <algorithm>

namespace {

// A reply counts only when it came whole, with the header this request gets and a right
// frame sum: a silent device, noise or a late reply to an earlier command must not look
// like an answer whose sum happens to agree.
template <std::size_t N> bool ReceiveWhole(std::array<uint8_t, N>& buffer, uint8_t command) {
    const ReplyWindow window(ReplyKind::Configuration);
    const int count = ReadPort(buffer.data(), static_cast<int>(N));
    const std::span received(buffer.data(), static_cast<std::size_t>(std::max(count, 0)));
    const bool whole = CheckWholeFrame(received, N, command) == FrameFault::None;
    EndExchange(whole);
    return whole;
}

// True when the frame left whole.
bool Send(const Bytes& frame) {
    // No reply can be pending now; whatever waits in the queue is stale.
    PurgePort();
    const int n = static_cast<int>(frame.size());
    return WritePort(frame.data(), n, ReplyShape::UnlikeRequest) == n;
}

} // namespace

bool WriteConfig(const ConfigBlock& block, bool* sentWhole) {
    const bool sent = Send(BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes));
    if (sentWhole != nullptr)
        *sentWhole = sent;
    std::array<uint8_t, kWriteConfigReplySize> reply{};
    return ReceiveWhole(reply, CMD_WRITE_CONFIG);
}

bool ReadConfig(ConfigBlock& block) {
    Send(BuildPlainFrame(0, CMD_READ_CONFIG));
    std::array<uint8_t, kReadConfigReplySize> reply{};
    if (!ReceiveWhole(reply, CMD_READ_CONFIG))
        return false;
    ConfigBlock received;
    std::copy_n(reply.begin() + kPlainHeaderSize, kConfigBlockSize, received.bytes.begin());
    if (!ConfigBlockValid(received))
        return false;
    block = received;
    return true;
}

ConfigWriteOutcome WriteConfigWithoutReadBack(const ConfigBlock& block) {
    bool sent = false;
    if (WriteConfig(block, &sent))
        return ConfigWriteOutcome::Stored;
    return sent && PortLineLost() ? ConfigWriteOutcome::MaybeStored
                                  : ConfigWriteOutcome::NotWritten;
}

ConfigWriteOutcome WriteConfigAndReadBack(const ConfigBlock& block, ConfigBlock& stored) {
    if (const ConfigWriteOutcome written = WriteConfigWithoutReadBack(block);
        written != ConfigWriteOutcome::Stored)
        return written;
    ConfigBlock read;
    if (!ReadConfig(read))
        return ConfigWriteOutcome::NoReadBack;
    stored = read;
    return read == block ? ConfigWriteOutcome::Stored : ConfigWriteOutcome::Differs;
}

bool WriteLeavesServerRate(const ConfigBlock& block) {
    if (!PortRateSetByServer())
        return false;
    ConfigBlock stored;
    return !ReadConfig(stored) || stored.bytes[kBaudCode] != block.bytes[kBaudCode];
}
