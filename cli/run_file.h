#pragma once
// `run FILE`: the commands of a file, one a line, on one port opened once.

#include "cli/options.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The words of one line of a run file: separated by blanks, "double" or 'single' quotes
// keep blanks in a word, and a word that begins with # begins a comment to the line's end.
// Nothing, with the reason, for a quote left open.
std::optional<std::vector<std::string>> RunLineWords(std::string_view line, std::string& error);

// Checks every line first (its grammar, the configuration files it writes), and runs none
// when one is wrong: the error names the file and the line. Then opens the port once and runs
// the lines in order, printing one result a line (a JSON object a line with --json); stops at
// the first that fails unless --keep-going. The status of the first failure, or kExitDone.
int RunFile(const Invocation& run);
