#include "cli/config_commands.h"

#include "cli/commands.h"
#include "cli/config_difference.h"
#include "cli/config_json.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "cli/text_encoding.h"
#include "link/host.h"
#include "link/serial_port.h"
#include "protocol/config_exchange.h"
#include "protocol/hex_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A configuration is well under a kilobyte; anything far larger is no configuration file.
constexpr std::size_t kLargestFile = 1 << 20;

std::string BlockHex(const ConfigBlock& block) {
    return HexLine(Bytes(block.bytes.begin(), block.bytes.end()));
}

std::string NoReply(const Invocation& invocation, std::string message) {
    if (PortLineLost())
        return message + ": the line was lost (hang-up or I/O error)";
    // The configuration goes to address 0, whatever --address says.
    return message + NoReplyAdvice(invocation, false);
}

// The whole file, or nothing with the reason in `error`.
std::optional<std::string> ReadWhole(const std::string& file, std::string& error) {
    const bool standardInput = file == "-";
    std::FILE* stream = standardInput ? stdin : OpenReadFile(file);
    if (stream == nullptr) {
        error = errno == kNotARegularFile ? "not a regular file (a FIFO, a terminal or a device)"
                                          : std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    std::size_t count = 0;
    while (text.size() <= kLargestFile && (count = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, count);
    const bool failed = std::ferror(stream) != 0;
    const int readError = errno;
    if (!standardInput)
        std::fclose(stream);
    if (failed) {
        error = std::strerror(readError);
        return std::nullopt;
    }
    if (text.size() > kLargestFile) {
        error = "larger than 1 MiB, no configuration";
        return std::nullopt;
    }
    return text;
}

void WarnOfServerRate(const ConfigBlock& block) {
    if (!WriteLeavesServerRate(block))
        return;
    const std::optional<int> rate = RateFromBaudCode(block.bytes[kBaudCode]);
    Warn("the configuration sets " + (rate ? std::to_string(*rate) : std::string("another")) +
         " bit/s, but " +
         (PortRatesRefused() ? "this server does not set rates" : "a raw TCP server keeps its own rate") +
         ": change the server's rate to match, or the unit is out of reach after its power cycle");
}

} // namespace

std::optional<ConfigBlock> LoadConfigFile(const std::string& file, int& exitStatus) {
    const std::string name = file == "-" ? "standard input" : file;
    std::string error;
    const std::optional<std::string> text = ReadWhole(file, error);
    if (!text) {
        exitStatus = Fail(kExitUsage, "cannot read " + name + ": " + error);
        return std::nullopt;
    }
    const std::optional<std::string> utf8 = TextAsUtf8(*text, error);
    std::optional<ConfigBlock> block;
    if (utf8)
        block = ConfigFromJsonText(*utf8, error);
    if (!block)
        exitStatus = Fail(kExitUsage, name + ": " + error + "; nothing written");
    return block;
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
    bool sent = false;
    switch (verify ? WriteConfigAndReadBack(block, stored)
                   : (WriteConfig(block, &sent)      ? ConfigWriteOutcome::Stored
                      : sent && PortLineLost() ? ConfigWriteOutcome::MaybeStored
                                               : ConfigWriteOutcome::NotWritten)) {
    case ConfigWriteOutcome::Stored:
        break;
    case ConfigWriteOutcome::MaybeStored:
        return Fail(kExitNoReply, "the configuration was sent, but the line was lost before the "
                                  "unit's reply: the unit may have stored it (read it back with "
                                  "config read once the line is back)");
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
