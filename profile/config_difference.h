#pragma once
// How a configuration read back differs from the one written, in the JSON's own names.

#include "protocol/config_block.h"

#include <string>

// The fields whose values differ, as config read names them: "device_id: wrote 7, read 1;
// inputs[3].mode: wrote \"close-loop\", read \"close-once\"". Fields that only one of the two
// forms has are left out (a differing "form" says it). When every field agrees, the blocks
// differ in bits that no field carries: "block: wrote ..., read ..." with their bytes.
std::string ConfigDifference(const ConfigBlock& written, const ConfigBlock& read);
