#pragma once
// Writing and reading the configuration block over the open port (plain frames, address 0).

#include "config_block.h"

inline constexpr std::size_t kWriteConfigReplySize = 6;
inline constexpr std::size_t kReadConfigReplySize = 26;

// Sends the sealed block. True when all 6 reply bytes came and the sixth is the sum of the
// first five.
bool WriteConfig(const ConfigBlock& block);

// Asks for the stored block. True when all 26 reply bytes came, the frame sum and the block
// sum are right; only then is `block` filled.
bool ReadConfig(ConfigBlock& block);
