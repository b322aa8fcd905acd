#pragma once

#include <optional>
#include <string_view>

// Decimal integer at the start of a text, as the C library's atoi reads it: leading white
// space, an optional sign, digits up to the first other character; no digits give 0.
// Defined for every text: a value outside int saturates to INT_MIN or INT_MAX.
int TextToInt(std::string_view text);

// A whole decimal number from `min` to `max`, blanks and tabs around it allowed; nothing for
// any other text (a sign, junk, a number out of range, nothing at all).
std::optional<int> ParseWholeNumber(std::string_view text, int min, int max);
