#pragma once
// The segment numbers a play command carries, from the text the operator typed.

#include "bytes.h"

#include <cstddef>
#include <optional>
#include <string_view>

inline constexpr int kFirstSegment = 1;
inline constexpr int kLastSegment = 128;
// A play frame stays within 128 bytes: 4 header bytes, the segments, the sum.
inline constexpr std::size_t kMaxSegments = 123;

// The numbers of a UTF-8 text: whole decimal numbers from 1 to 128, separated by blanks
// (space, tab, line breaks, the full-width space U+3000; a run of them is one separator,
// blanks at either end are ignored), full-width digits read as digits. A text of blanks
// only is the empty list. Nothing for any other text (a sign, a fraction, a letter, a number
// out of range) or for more than kMaxSegments numbers: what the operator typed is sent as
// typed, or not at all.
std::optional<Bytes> ParseSegmentList(std::string_view text);
