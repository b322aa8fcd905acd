#pragma once
// `config read` and `config write`: the stored configuration over the open port.

#include "cli/options.h"
#include "cli/ports.h"
#include "protocol/config_block.h"

#include <optional>
#include <string>

// The block of a JSON file ("-": standard input), checked before any port is opened.
// Nothing, with the error printed and kExitUsage set, when it cannot be read or is refused.
std::optional<ConfigBlock> LoadConfigFile(const std::string& file, int& exitStatus);

// Prints the stored configuration as JSON; a warning when writing that JSON back would not
// store the same block.
int RunConfigRead(const Invocation& invocation);

// Writes the block and, unless told not to, reads it back and compares; a difference is
// named field by field.
int RunConfigWrite(const Invocation& invocation, const ChosenPort& port, int rate,
                   const ConfigBlock& block);
