#pragma once
// What both configuration exchanges must do with any far side.

#include "fuzz/fuzz_port.h"
#include "protocol/bytes.h"

#include <chrono>
#include <cstdint>

// A reply is taken exactly when the first `size` bytes of the reply (ReplyRead) have the header
// F0, any address, size, `command` and a right frame sum; the request written is a prefix of
// `request`.
bool CheckConfigExchange(const ScriptedFarSide& farSide, const FuzzPort& port, const Bytes& request,
                         std::size_t size, uint8_t command);

// What the far side gave for the reply: its bytes without the request's own ahead of them,
// which are its echo.
Bytes ReplyRead(const ScriptedFarSide& farSide, const Bytes& request);
