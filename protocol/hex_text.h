#pragma once
// Bytes as upper-case hexadecimal text, the one form every display, log and message uses.

#include "bytes.h"

#include <cstdint>
#include <string>

// "F0"
std::string HexByte(uint8_t byte);

// Each byte followed by a blank, as the main window shows them: "F0 01 05 ".
std::string HexText(const Bytes& bytes);

// The bytes separated by blanks, nothing after the last: "F0 01 05"; empty for none.
std::string HexLine(const Bytes& bytes);
