#pragma once
// UTF-8 and the UTF-16 of the Windows wide-character API. Windows only.

#include <string>
#include <string_view>

// Invalid UTF-8 becomes U+FFFD, as the system converts it.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);
