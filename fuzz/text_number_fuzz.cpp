// The typed-number conversions against the C library's strtoll, saturated to int.

#include "fuzz/fuzz_input.h"
#include "protocol/config_block.h"
#include "protocol/text_number.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // strtoll stops at a NUL as at any other character that is no digit.
    const std::string terminated(text);
    const long long wide = std::strtoll(terminated.c_str(), nullptr, 10);
    const int expected = static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
    Check(TextToInt(text) == expected, "TextToInt reads as strtoll, saturated to int");
    Check(DeviceIdFromText(text) == static_cast<uint8_t>(static_cast<unsigned>(expected)),
          "DeviceIdFromText is the low 8 bits of the number");
    return 0;
}
