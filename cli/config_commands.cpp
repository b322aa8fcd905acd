/*
 * Checks the input of the configuration commands and carries them out over a port that is already
 * open. The two checks need no port: they print their own error and set the caller's exit status.
 * The read and the write report failures through the CommandResult they return, while warnings and
 * notes go out as they arise. A write runs in a fixed order, backup, rate warning, write and
 * read-back, and the first failure ends it.
 */
#include "cli/config_commands.h"

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "link/serial_port.h"
#include "profile/backup_file.h"
#include "profile/config_difference.h"
#include "profile/config_json.h"
#include "profile/config_profile.h"
#include "protocol/config_exchange.h"
#include "protocol/hex_text.h"

#include <ctime>
#include <filesystem>

namespace {

std::string BlockHex(const ConfigBlock& block) {
    return HexLine(Bytes(block.bytes.begin(), block.bytes.end()));
}

// A lost line is reported as such and gets no advice on options, since no other address or rate
// would bring the reply back.
std::string NoReply(const Invocation& invocation, std::string message) {
    if (PortLineLost())
        return message + ": the line was lost (hang-up or I/O error)";
    // The configuration goes to address 0, whatever --address says.
    return message + NoReplyAdvice(invocation, false);
}

// Warns only; the write goes ahead whatever this finds.
void WarnOfServerRate(const ConfigBlock& block) {
    if (!WriteLeavesServerRate(block))
        return;
    // A baud code that maps to no known rate still gets the warning, worded as "another bit/s".
    const std::optional<int> rate = RateFromBaudCode(block.bytes[kBaudCode]);
    Warn("the configuration sets " + (rate ? std::to_string(*rate) : std::string("another")) +
         " bit/s, but " +
         (PortRatesRefused() ? "this server does not set rates" : "a raw TCP server keeps its own rate") +
         ": change the server's rate to match, or the unit is out of reach after its power cycle");
}

} // namespace

std::optional<ConfigBlock> ConfigToWrite(const Invocation& invocation, int& exitStatus) {
    const std::string& file = invocation.configFile;
    ProfileError error;
    const std::optional<ConfigProfile> profile =
        file == "-" ? ReadConfigProfile(stdin, error) : LoadConfigProfile(file, error);
    if (!profile) {
        const std::string name = file == "-" ? "standard input" : file;
        // The "nothing written" ending is for a file that was read but refused; for an unreadable
        // one the error text stands alone.
        exitStatus = Fail(kExitUsage, ProfileErrorText(error, name) +
                                          (error.unreadable ? "" : "; nothing written"));
        return std::nullopt;
    }
    // Comes after the file check, so when both the file and the folder are wrong, the file is the
    // one reported.
    if (!BackupFolderFits(invocation, exitStatus))
        return std::nullopt;
    // Tests whether --id was given, not its value, because 0 is a valid device ID.
    return invocation.configId ? WithDeviceId(profile->block, *invocation.configId)
                               : profile->block;
}

bool BackupFolderFits(const Invocation& invocation, int& exitStatus) {
    // With the error code passed in, is_directory returns false instead of throwing, so a path
    // that cannot be examined is refused like a missing one.
    std::error_code error;
    if (!invocation.backupDir || std::filesystem::is_directory(*invocation.backupDir, error))
        return true;
    exitStatus = Fail(kExitUsage, "--backup " + *invocation.backupDir + ": no such folder");
    return false;
}

CommandResult RunConfigRead(const Invocation& invocation) {
    CommandResult result;
    // Set before the first return, so that a failed read carries it too.
    result.alwaysJson = true;
    ConfigBlock block;
    if (!ReadConfig(block)) {
        result.status = kExitNoReply;
        result.error = NoReply(invocation, "no valid reply to the configuration read");
        return result;
    }
    result.json = ConfigToJson(block);
    result.lines.push_back(result.json.dump());
    // Bits that no field names (a block no settings dialog writes) would be lost.
    std::string error;
    // Runs the JSON through the same parser a later write would use and compares the result with
    // the block read. Either mismatch only warns: the JSON is still returned and the status stays
    // as it is.
    const std::optional<ConfigBlock> again = ConfigFromJsonText(result.json.dump(), error);
    if (!again)
        Warn("this configuration cannot be written back as it is: " + error);
    else if (*again != block)
        Warn("the stored block holds bits that no field carries; written back, this JSON "
             "stores " +
             BlockHex(*again));
    // Keeps the raw block as read, not the one rebuilt from JSON, so bits that no field carries
    // survive in the file. A failed save fails the command, though the JSON is already in the
    // result.
    if (invocation.backupDir) {
        const std::optional<std::string> kept =
            SaveBackupFile(*invocation.backupDir, std::time(nullptr), block, error);
        if (!kept) {
            result.status = kExitUsage;
            result.error = error;
        } else {
            Note("the configuration is kept in " + *kept);
        }
    }
    return result;
}

CommandResult RunConfigWrite(const Invocation& invocation, const ChosenPort& port, int rate,
                             const ConfigBlock& block) {
    CommandResult result;
    // Fills the shared result and returns a copy of it. The JSON and the text line are added only
    // after the last failure exit, so a failed write carries neither.
    const auto failed = [&result](int status, std::string error) {
        result.status = status;
        result.error = std::move(error);
        return result;
    };
    // The unit's block as it was, kept before anything is written over it.
    std::optional<std::string> kept;
    if (invocation.backupDir) {
        ConfigBlock before;
        if (!ReadConfig(before))
            return failed(kExitNoReply,
                          NoReply(invocation, "no valid reply to the configuration read for "
                                              "--backup; nothing written"));
        std::string error;
        kept = SaveBackupFile(*invocation.backupDir, std::time(nullptr), before, error);
        if (!kept)
            return failed(kExitUsage, error + "; nothing written");
    }
    const bool verify = invocation.verify;
    // Placed after the backup, so a command that stops there does not warn about a configuration
    // it never sent.
    WarnOfServerRate(block);
    ConfigBlock stored;
    // Both calls yield the same outcome type, but only the verifying one fills `stored`.
    switch (verify ? WriteConfigAndReadBack(block, stored) : WriteConfigWithoutReadBack(block)) {
    case ConfigWriteOutcome::Stored:
        break;
    // Kept apart from NotWritten because the block did go out: the user must read it back rather
    // than assume the old configuration still stands.
    case ConfigWriteOutcome::MaybeStored:
        return failed(kExitNoReply, "the configuration was sent, but the line was lost before "
                                    "the unit's reply: the unit may have stored it (read it back "
                                    "with config read once the line is back)");
    case ConfigWriteOutcome::NotWritten:
        return failed(kExitNoReply,
                      NoReply(invocation, "no valid reply to the configuration write"));
    case ConfigWriteOutcome::NoReadBack:
        return failed(kExitNoReply, NoReply(invocation, "the configuration was written, but no "
                                                        "valid reply came to the read-back"));
    // The new block is already in the unit here and nothing is rolled back; the message names the
    // fields that differ.
    case ConfigWriteOutcome::Differs:
        return failed(kExitVerify, "the read-back differs from what was written: " +
                                       ConfigDifference(block, stored));
    }
    result.json = {{"port", port.name},
                   {"rate", RateJson(rate)},
                   {"block", BlockHex(block)},
                   {"verified", verify}};
    // The key is present only when a backup was made, so a script can test for it.
    if (kept)
        result.json["backup"] = *kept;
    result.lines.push_back(port.name + ": configuration written" +
                           (verify ? " and read back equal" : " (not read back)") +
                           "; a new rate or device ID takes effect after a power cycle" +
                           (kept ? "; the configuration before is kept in " + *kept : ""));
    return result;
}
