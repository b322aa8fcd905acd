// Text files as Windows tools write them, read as UTF-8.

#include "profile/text_encoding.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> text; // nothing: refused
};

void PrintTo(const EncodingCase& row, std::ostream* os) {
    *os << row.name;
}

class TextAsUtf8Test : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextAsUtf8Test, GivesUtf8OrAReason) {
    std::string error;
    const std::optional<std::string> text = TextAsUtf8(GetParam().bytes, error);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(error.empty(), text.has_value()) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

using namespace std::string_literals;

// "{\"a\":\"设\"}" and U+1F600 (a surrogate pair) in each form.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextAsUtf8Test,
    ::testing::Values(
        EncodingCase{"Utf8", "{\"a\":\"\xE8\xAE\xBE\"}", "{\"a\":\"\xE8\xAE\xBE\"}"},
        EncodingCase{"Utf8WithMark", "\xEF\xBB\xBF{}", "{}"},
        EncodingCase{"Utf16LeWithMark", "\xFF\xFE{\0\"\0\xBE\x8B\"\0}\0"s, "{\"\xE8\xAE\xBE\"}"},
        EncodingCase{"Utf16BeWithMark", "\xFE\xFF\0{\0\"\x8B\xBE\0\"\0}"s, "{\"\xE8\xAE\xBE\"}"},
        EncodingCase{"Utf16LeSurrogatePair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        EncodingCase{"Utf16LeEmpty", "\xFF\xFE", ""},
        EncodingCase{"Utf16OddLength", "\xFF\xFE{\0}"s, std::nullopt},
        EncodingCase{"Utf16LoneHighSurrogate", "\xFF\xFE\x3D\xD8{\0"s, std::nullopt},
        EncodingCase{"Utf16LoneLowSurrogate", "\xFE\xFF\xDE\x00"s, std::nullopt},
        EncodingCase{"Utf16HighSurrogateAtTheEnd", "\xFF\xFE{\0\x3D\xD8"s, std::nullopt},
        // Without a mark, UTF-16 is not guessed: the JSON reader refuses its NUL bytes.
        EncodingCase{"Utf16WithoutMarkStaysAsItIs", "{\0}\0"s, "{\0}\0"s}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
