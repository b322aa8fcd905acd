// Reading the configuration against any reply, hang-up, error, full queue and time-out.

#include "fuzz/config_exchange_fuzz.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/plain_frame.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // What the caller's block held before: it stays unless a right block came.
    const ConfigBlock before{in.Fill<kConfigBlockSize>()};
    ScriptedFarSide farSide(in);
    const FuzzPort port(farSide);
    ConfigBlock block = before;
    const bool read = ReadConfig(block);

    const std::vector<Bytes> replies = CheckConfigExchange(
        farSide, port, BuildPlainFrame(0, CMD_READ_CONFIG), kReadConfigReplySize, CMD_READ_CONFIG);
    const bool fromAReply = std::ranges::any_of(replies, [&](const Bytes& reply) {
        ConfigBlock received;
        std::copy_n(reply.begin() + kPlainHeaderSize, kConfigBlockSize, received.bytes.begin());
        return ConfigBlockValid(received) && received == block;
    });
    Check(!read || fromAReply, "read only from a whole reply with a right block that came");
    Check(read || block == before, "the block is filled only by a right reply");
    return 0;
}
