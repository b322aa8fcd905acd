#pragma once
// The configuration block as JSON: what `zarqctl config read` prints and `config write` takes,
// and the file the settings dialogs save and load.
//
// The block's unified mark decides the form. Both forms carry "form", "baud" (bit/s),
// "device_id", "rs485", "mp3", "spare" and, for reference, "block" (the 21 bytes in hex).
// The unified form adds "mode", "play" and "stop_on_open"; the per-channel form adds
// "inputs", sixteen objects with the same three fields, input 1 first.

#include "profile/json.h"
#include "protocol/config_block.h"

#include <optional>
#include <string>
#include <string_view>

// The block as `zarqctl config read` prints it. A baud code outside the table gives
// "baud": null.
Json ConfigToJson(const ConfigBlock& block);

// The block that a JSON text describes, with the rules of the settings dialogs; nothing,
// with a one-line message that names the field at fault, for anything else (not JSON, a
// field missing, unknown, repeated, of the other form, of the wrong type or out of range).
// "block" and "line_echoes" are not read.
std::optional<ConfigBlock> ConfigFromJsonText(std::string_view text, std::string& error);

// The rates a file's "baud" may hold, "4800, 9600, ..., 115200", for messages.
std::string TableRates();
