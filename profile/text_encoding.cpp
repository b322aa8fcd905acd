/*
 * Gets the text of a file in three separate steps: open a regular file, read the stream whole up
 * to a limit, and convert the bytes to UTF-8 by their byte-order mark. The steps share no state.
 * Each reports failure by an empty result or null pointer with a reason in the error string, which
 * stays untouched on success.
 */
#include "profile/text_encoding.h"

#include "link/host.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The lead byte tells the length and holds the top bits; each following byte carries six more.
// U+20AC becomes E2 82 AC. Surrogates are not checked for here: FromUtf16 has to pair or refuse
// them first.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `units` is what follows the mark; `offset` the mark's size, for the messages.
std::optional<std::string> FromUtf16(std::string_view units, bool bigEndian, std::string& error) {
    if (units.size() % 2 != 0) {
        error = "UTF-16 with an odd number of bytes";
        return std::nullopt;
    }
    const auto unitAt = [&](std::size_t i) {
        // The cast to an unsigned byte comes before the shift, since a signed char of 0x80 or more
        // would spread its sign over the other half.
        const auto first = static_cast<uint8_t>(units[i]);
        const auto second = static_cast<uint8_t>(units[i + 1]);
        return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); i += 2) {
        const char16_t unit = unitAt(i);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (!high && !low) {
            AppendUtf8(text, unit);
            continue;
        }
        // Zero stands for a missing next unit; it fails the range test below, so a high surrogate
        // at the very end is refused.
        const char16_t next = i + 2 < units.size() ? unitAt(i + 2) : char16_t{0};
        if (!high || next < 0xDC00 || next > 0xDFFF) {
            // The position i counts from behind the two-byte mark; adding 2 gives the offset in
            // the whole input.
            error = "not valid UTF-16: an unpaired surrogate at offset " + std::to_string(i + 2);
            return std::nullopt;
        }
        // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
        AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                             (static_cast<char32_t>(next) - 0xDC00));
        // Steps over the low half just used, which the next round would otherwise refuse as
        // unpaired.
        i += 2;
    }
    return text;
}

} // namespace

std::optional<std::string> TextAsUtf8(std::string_view bytes, std::string& error) {
    if (bytes.starts_with(kUtf8Mark))
        return std::string(bytes.substr(kUtf8Mark.size()));
    if (bytes.starts_with(kUtf16LeMark))
        return FromUtf16(bytes.substr(kUtf16LeMark.size()), false, error);
    if (bytes.starts_with(kUtf16BeMark))
        return FromUtf16(bytes.substr(kUtf16BeMark.size()), true, error);
    return std::string(bytes);
}

std::FILE* OpenTextFile(const std::string& path, std::string& error) {
    std::FILE* stream = OpenReadFile(path);
    // The reason comes from errno as OpenReadFile left it, so no call that may change errno can go
    // in between.
    if (stream == nullptr)
        error = errno == kNotARegularFile ? "not a regular file (a FIFO, a terminal or a device)"
                                          : std::strerror(errno);
    return stream;
}

std::optional<std::string> ReadStream(std::FILE* stream, std::size_t largest,
                                      std::string_view tooLarge, std::string& error) {
    std::string bytes;
    char chunk[4096];
    std::size_t count = 0;
    // At exactly the largest size one more read is made, to tell the end of the stream from
    // further data. The buffer thus grows past the limit by one chunk at most.
    while (bytes.size() <= largest && (count = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        bytes.append(chunk, count);
    // A zero count from fread means either the end or an error, and only ferror tells them apart.
    // Bytes read before an error are dropped.
    if (std::ferror(stream) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (bytes.size() > largest) {
        error = tooLarge;
        return std::nullopt;
    }
    return bytes;
}
