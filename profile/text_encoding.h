#pragma once
// Text files read whole: only regular files, up to a size, and as Windows tools write them,
// as UTF-8 (Windows PowerShell 5.1 redirects output as UTF-16LE with a byte-order mark,
// Notepad may save UTF-8 with one).

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 with or without its byte-order mark, and UTF-16LE or UTF-16BE with theirs, as UTF-8;
// any other bytes as they are (the reader judges them). Nothing, with a one-line reason in
// `error`, for UTF-16 that no text can be: an odd number of bytes, an unpaired surrogate.
std::optional<std::string> TextAsUtf8(std::string_view bytes, std::string& error);

// `path` (UTF-8) opened for reading bytes, when it is a regular file: a FIFO, a terminal or a
// device is refused at once rather than waited on. nullptr, with the reason in `error`.
std::FILE* OpenTextFile(const std::string& path, std::string& error);

// What `stream` holds to its end, when that is at most `largest` bytes; the stream stays
// open. Nothing, with the reason in `error`: a read error, or `tooLarge` for more.
std::optional<std::string> ReadStream(std::FILE* stream, std::size_t largest,
                                      std::string_view tooLarge, std::string& error);
