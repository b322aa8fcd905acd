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

    const Bytes request = BuildPlainFrame(0, CMD_READ_CONFIG);
    bool expected =
        CheckConfigExchange(farSide, port, request, kReadConfigReplySize, CMD_READ_CONFIG);
    ConfigBlock received;
    if (expected) {
        std::copy_n(ReplyRead(farSide, request).begin() + kPlainHeaderSize, kConfigBlockSize,
                    received.bytes.begin());
        expected = ConfigBlockValid(received);
    }
    Check(read == expected, "read exactly when a whole reply with a right block came");
    Check(block == (read ? received : before), "the block is filled only by a right reply");
    return 0;
}
