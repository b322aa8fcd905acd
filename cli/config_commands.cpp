#include "cli/config_commands.h"

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "link/serial_port.h"
#include "profile/config_difference.h"
#include "profile/config_json.h"
#include "profile/config_profile.h"
#include "protocol/config_exchange.h"
#include "protocol/hex_text.h"

#include <cstdio>

namespace {

std::string BlockHex(const ConfigBlock& block) {
    return HexLine(Bytes(block.bytes.begin(), block.bytes.end()));
}

std::string NoReply(const Invocation& invocation, std::string message) {
    if (PortLineLost())
        return message + ": the line was lost (hang-up or I/O error)";
    // The configuration goes to address 0, whatever --address says.
    return message + NoReplyAdvice(invocation, false);
}

void WarnOfServerRate(const ConfigBlock& block) {
    if (!WriteLeavesServerRate(block))
        return;
    const std::optional<int> rate = RateFromBaudCode(block.bytes[kBaudCode]);
    Warn("the configuration sets " + (rate ? std::to_string(*rate) : std::string("another")) +
         " bit/s, but a raw TCP server keeps its own rate: change the server's rate to match, "
         "or the unit is out of reach after its power cycle");
}

} // namespace

std::optional<ConfigBlock> LoadConfigFile(const std::string& file, int& exitStatus) {
    ProfileError error;
    const std::optional<ConfigProfile> profile =
        file == "-" ? ReadConfigProfile(stdin, error) : LoadConfigProfile(file, error);
    if (!profile) {
        const std::string name = file == "-" ? "standard input" : file;
        exitStatus = Fail(kExitUsage, ProfileErrorText(error, name) +
                                          (error.unreadable ? "" : "; nothing written"));
        return std::nullopt;
    }
    return profile->block;
}

int RunConfigRead(const Invocation& invocation) {
    ConfigBlock block;
    if (!ReadConfig(block))
        return Fail(kExitNoReply, NoReply(invocation, "no valid reply to the configuration read"));
    const Json json = ConfigToJson(block);
    PrintJson(json);
    // Bits that no field names (a block no settings dialog writes) would be lost.
    std::string error;
    const std::optional<ConfigBlock> again = ConfigFromJsonText(json.dump(), error);
    if (!again)
        Warn("this configuration cannot be written back as it is: " + error);
    else if (*again != block)
        Warn("the stored block holds bits that no field carries; written back, this JSON "
             "stores " +
             BlockHex(*again));
    return kExitDone;
}

int RunConfigWrite(const Invocation& invocation, const ChosenPort& port, int rate,
                   const ConfigBlock& block) {
    const bool verify = invocation.verify;
    WarnOfServerRate(block);
    ConfigBlock stored;
    switch (verify ? WriteConfigAndReadBack(block, stored)
                   : (WriteConfig(block) ? ConfigWriteOutcome::Stored
                                         : ConfigWriteOutcome::NotWritten)) {
    case ConfigWriteOutcome::Stored:
        break;
    case ConfigWriteOutcome::NotWritten:
        return Fail(kExitNoReply, NoReply(invocation, "no valid reply to the configuration write"));
    case ConfigWriteOutcome::NoReadBack:
        return Fail(kExitNoReply, NoReply(invocation, "the configuration was written, but no "
                                                      "valid reply came to the read-back"));
    case ConfigWriteOutcome::Differs:
        return Fail(kExitVerify, "the read-back differs from what was written: " +
                                     ConfigDifference(block, stored));
    }
    if (invocation.json) {
        PrintJson({{"port", port.name},
                   {"rate", RateJson(rate)},
                   {"block", BlockHex(block)},
                   {"verified", verify}});
    } else {
        std::printf("%s: configuration written%s; a new rate or device ID takes effect after "
                    "a power cycle\n",
                    port.name.c_str(), verify ? " and read back equal" : " (not read back)");
    }
    return kExitDone;
}
