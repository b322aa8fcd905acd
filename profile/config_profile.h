#pragma once
// A configuration saved as a file (a profile): the JSON that `zarqctl config read` prints and
// `config write` takes, which the settings dialogs save and load too. One codec for all of
// them, so that a file saved in a window is written by zarqctl, and back.

#include "protocol/config_block.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// The two forms a block holds, as its unified mark tells them.
enum class ConfigForm { Unified, PerChannel };

// The form of `block`.
ConfigForm FormOf(const ConfigBlock& block);

// The form as a file's "form" names it: "unified" or "per-channel".
std::string_view FormName(ConfigForm form);

// A file's configuration: the sealed block and the form it holds.
struct ConfigProfile {
    ConfigBlock block;
    ConfigForm form = ConfigForm::Unified;
};

// Why a file gave no configuration, in one line of English without the file's name.
struct ProfileError {
    // The file could not be read (missing, no permission, no regular file, too large), as
    // opposed to read and refused.
    bool unreadable = false;
    std::string reason;
};

// The message zarqctl prints for it, with the file as `name` calls it: "cannot read NAME:
// REASON" or "NAME: REASON".
std::string ProfileErrorText(const ProfileError& error, std::string_view name);

// The configuration of a file's bytes: UTF-8 with or without its byte-order mark, or UTF-16
// with one (as Windows tools write text). Nothing, with the reason, for anything that
// `config write` refuses: the field at fault is named.
std::optional<ConfigProfile> ConfigFromProfileBytes(std::string_view bytes, ProfileError& error);

// The same of what `stream` holds to its end, at most 1 MiB; the stream stays open.
std::optional<ConfigProfile> ReadConfigProfile(std::FILE* stream, ProfileError& error);

// The same of the file at `path` (UTF-8), which must be a regular file: a FIFO, a terminal or
// a device is refused at once rather than waited on.
std::optional<ConfigProfile> LoadConfigProfile(const std::string& path, ProfileError& error);

// The file's text for `block`: indented JSON with a final newline, as config read prints it.
std::string ConfigProfileText(const ConfigBlock& block);

// `block` with another device ID, sealed.
ConfigBlock WithDeviceId(ConfigBlock block, uint8_t deviceId);
