#pragma once
// A text file as Windows tools write it, as UTF-8: Windows PowerShell 5.1 redirects output
// as UTF-16LE with a byte-order mark, Notepad may save UTF-8 with one.

#include <optional>
#include <string>
#include <string_view>

// UTF-8 with or without its byte-order mark, and UTF-16LE or UTF-16BE with theirs, as UTF-8;
// any other bytes as they are (the reader judges them). Nothing, with a one-line reason in
// `error`, for UTF-16 that no text can be: an odd number of bytes, an unpaired surrogate.
std::optional<std::string> TextAsUtf8(std::string_view bytes, std::string& error);
