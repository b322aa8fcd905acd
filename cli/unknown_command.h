#pragma once
// A command word that names no command, as the parser meets it: "paly" for "play".

#include <optional>
#include <string>

namespace CLI {
class App;
}

// The message for the first word of `argv` that stands where a command must and names none
// of `app`'s commands (or of a command's own, such as "config raed"): "unknown command
// 'paly' (did you mean 'play'?)". Nothing when every such word names a command.
std::optional<std::string> UnknownCommandMessage(const CLI::App& app, int argc,
                                                 const char* const* argv);
