// zarqctl's configuration file from any text.

#include "profile/config_json.h"
#include "fuzz/fuzz_input.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<ConfigBlock> block = ConfigFromJsonText(text, error);
    Check(block.has_value() == error.empty(), "a refusal, and only a refusal, has a message");
    Check(error.find('\n') == std::string::npos, "a refusal is one line");
    // Refused text ends here, because the checks below dereference the block.
    if (!block)
        return 0;
    Check(ConfigBlockValid(*block), "an accepted file gives a sealed block");
    std::string again;
    const std::optional<ConfigBlock> back = ConfigFromJsonText(ConfigToJson(*block).dump(), again);
    // Both sides are optionals and block holds a value here, so a refusal of the program's own
    // JSON fails this check just as a changed block does.
    Check(back == block, "the block of an accepted file comes back from its own JSON");
    return 0;
}
