// Writing the configuration against any reply, hang-up, error, full queue and time-out.

#include "fuzz/config_exchange_fuzz.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/plain_frame.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const ConfigBlock block{in.Fill<kConfigBlockSize>()};
    ScriptedFarSide farSide(in);
    const FuzzPort port(farSide);
    const bool stored = WriteConfig(block);
    const bool acknowledged =
        !CheckConfigExchange(farSide, port, BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes),
                             kWriteConfigReplySize, CMD_WRITE_CONFIG)
             .empty();
    Check(!stored || acknowledged, "stored only when a whole acknowledgement came");
    return 0;
}
