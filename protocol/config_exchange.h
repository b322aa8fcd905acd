#pragma once
// Writing and reading the configuration block over the open port (plain frames, address 0).

#include "config_block.h"

inline constexpr std::size_t kWriteConfigReplySize = 6;
inline constexpr std::size_t kReadConfigReplySize = 26;

// Both exchanges purge the port first and take a reply only when it came whole, starts with
// its own start byte, length and command and has a right frame sum; its address byte may be
// anything. PortLineLost() tells a lost line afterwards.

// Sends the sealed block. True when the reply F0 xx 06 01 xx sum came.
// `sentWhole`, when given, tells whether the request left whole: then a unit may hold the
// block even when no reply came (a line lost before it).
bool WriteConfig(const ConfigBlock& block, bool* sentWhole = nullptr);

// Asks for the stored block. True when the reply F0 xx 1A 02, 21 block bytes, sum came and
// the block sum is right; only then is `block` filled.
bool ReadConfig(ConfigBlock& block);

enum class ConfigWriteOutcome {
    Stored,       // acknowledged, and the block read back equals the one written
    NotWritten,   // no valid acknowledgement of the write
    MaybeStored,  // the write left whole, then the line was lost before its acknowledgement
    NoReadBack,   // acknowledged, but no valid reply to the read-back
    Differs,      // acknowledged, but the unit holds another block
};

// WriteConfig alone: Stored when the write was acknowledged (nothing is read back),
// MaybeStored or NotWritten otherwise.
ConfigWriteOutcome WriteConfigWithoutReadBack(const ConfigBlock& block);

// WriteConfig, then ReadConfig: a write counts only when the unit is seen to hold the block.
// `stored` is the block read back (Stored, Differs), else left alone.
ConfigWriteOutcome WriteConfigAndReadBack(const ConfigBlock& block, ConfigBlock& stored);

// Over raw TCP the server keeps its own rate, and a unit given another one is out of reach
// after its power cycle until the server is changed to match. True when the open port's
// rate is such a server's and `block` sets a rate other than the one the unit stores (read
// here; a read that fails counts as other).
bool WriteLeavesServerRate(const ConfigBlock& block);
