#pragma once
// The segment numbers a play command carries, from the text the operator typed.

#include "bytes.h"

#include <cstddef>
#include <string_view>

inline constexpr int kFirstSegment = 1;
inline constexpr int kLastSegment = 128;
// The segment field's length limit, in characters.
inline constexpr int kMaxSegmentText = 127;
// A play frame stays within 128 bytes: 4 header bytes, the segments, the sum.
inline constexpr std::size_t kMaxSegments = 123;

// Numbers separated by blanks (a run of blanks is one separator; blanks before the first and
// after the last are ignored), each read by TextToInt and clamped to 1..128; a last number
// below 1 is dropped. At most kMaxSegments numbers; the rest of the text is ignored.
Bytes ParseSegmentList(std::string_view text);
