#pragma once
// What both configuration exchanges must do with any far side.

#include "fuzz/fuzz_port.h"
#include "protocol/bytes.h"

#include <chrono>
#include <cstdint>
#include <vector>

// Checks what holds for any far side: the exchange keeps its time-outs, and the request
// written is a prefix of `request`. Gives every run of `size` bytes that the far side gave
// which is a whole reply: the header F0, any address, size, `command`, a right frame sum.
// A reply taken must be one of them; one may be refused (it came faster than the line
// carries, or it was the echo's), never made up.
std::vector<Bytes> CheckConfigExchange(const ScriptedFarSide& farSide, const FuzzPort& port,
                                       const Bytes& request, std::size_t size, uint8_t command);
