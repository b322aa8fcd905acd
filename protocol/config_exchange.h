#pragma once
// Writing and reading the configuration block over the open port (plain frames, address 0).

#include "config_block.h"

inline constexpr std::size_t kWriteConfigReplySize = 6;
inline constexpr std::size_t kReadConfigReplySize = 26;

// Both exchanges purge the port first and take a reply only when it came whole, starts with
// its own start byte, length and command and has a right frame sum; its address byte may be
// anything. PortLineLost() tells a lost line afterwards.

// Sends the sealed block. True when the reply F0 xx 06 01 xx sum came.
bool WriteConfig(const ConfigBlock& block);

// Asks for the stored block. True when the reply F0 xx 1A 02, 21 block bytes, sum came and
// the block sum is right; only then is `block` filled.
bool ReadConfig(ConfigBlock& block);
