#pragma once

#include <optional>
#include <string_view>

// A whole decimal number from `min` to `max`, blanks and tabs around it allowed; nothing for
// any other text (a sign, junk, a number out of range, nothing at all).
std::optional<int> ParseWholeNumber(std::string_view text, int min, int max);
