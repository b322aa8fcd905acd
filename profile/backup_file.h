#pragma once
// A unit's configuration kept before anything is written over it: a new file of its own, in
// the JSON that `config write` takes back, named by the time and the unit's ID. zarqctl's
// --backup and the commissioning window keep their backups alike.

#include "protocol/config_block.h"

#include <ctime>
#include <optional>
#include <string>

// Saves `block` in `folder` as "zarq-20270101-093000-id7.json" for `time` in local time and
// the block's ID, with "-2" and on where that name is taken: a file there is never written
// over. Its path once the file is whole and on the disk; nothing, with the reason in `error`,
// when it could not be saved whole, and then no file of it is left.
std::optional<std::string> SaveBackupFile(const std::string& folder, std::time_t time,
                                          const ConfigBlock& block, std::string& error);
