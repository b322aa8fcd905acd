// Network port names from any text: a name that parses names the same address again when
// written back from its parts.

#include "fuzz/fuzz_input.h"
#include "link/network_name.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const NetworkNameParse parse = ParseNetworkPortName(text);
    // The reason text is looked up only for a refused name, since the left side settles the
    // accepted ones.
    Check(parse.error == NetworkNameError::None || *NetworkNameErrorText(parse.error) != '\0',
          "a refused name has a reason");
    if (parse.error != NetworkNameError::None)
        return 0;
    Check(IsNetworkPortName(text), "only a network name parses");
    Check(parse.address.port != 0 && !parse.address.host.empty(), "a host and a port");
    const std::string scheme =
        parse.address.protocol == NetworkProtocol::Rfc2217 ? "rfc2217://" : "tcp://";
    const NetworkNameParse again =
        ParseNetworkPortName(scheme + NetworkEndpointText(parse.address));
    // The parts are compared rather than the text, so the rebuilt name may be spelled differently
    // from the input.
    Check(again.error == NetworkNameError::None && again.address.host == parse.address.host &&
              again.address.port == parse.address.port &&
              again.address.protocol == parse.address.protocol,
          "the address written back parses to itself");
    return 0;
}
