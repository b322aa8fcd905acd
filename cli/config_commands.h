#pragma once
// `config read` and `config write`: the stored configuration over the open port.

#include "cli/options.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "protocol/config_block.h"

#include <optional>
#include <string>

// The block that config write writes: that of its JSON file ("-": standard input), with the
// device ID of --id when given; checked before any port is opened, like the --backup folder.
// Nothing, with the error printed and kExitUsage set, when it cannot be read or is refused.
std::optional<ConfigBlock> ConfigToWrite(const Invocation& invocation, int& exitStatus);

// False, with the error printed and kExitUsage set, when --backup names no folder.
bool BackupFolderFits(const Invocation& invocation, int& exitStatus);

// The stored configuration as JSON; a warning when writing that JSON back would not store the
// same block. With --backup, the block is kept as a file in the folder too.
CommandResult RunConfigRead(const Invocation& invocation);

// Writes the block and, unless told not to, reads it back and compares; a difference is
// named field by field. With --backup, the unit's block is first read and kept as a file;
// when that fails, nothing is written.
CommandResult RunConfigWrite(const Invocation& invocation, const ChosenPort& port, int rate,
                             const ConfigBlock& block);
