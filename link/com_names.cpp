#include "com_names.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr std::string_view kWindowsDevicePrefix = "\\\\.\\";

} // namespace

int ComPortNumber(std::string_view name) {
    if (!name.starts_with("COM"))
        return 0;
    name.remove_prefix(3);
    if (name.empty() || name.front() == '0')
        return 0;
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    // Digits must fill the rest of the name: "COM3x" stops early and a huge number sets error.
    // "COM-3" does parse, and falls to the range test.
    if (error != std::errc() || end != name.data() + name.size())
        return 0;
    return n >= kFirstComPort && n <= kLastComPort ? n : 0;
}

int ComPortNumberInAnyCase(std::string_view name) {
    std::string upper(name);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return ComPortNumber(upper);
}

std::string ComRangeText() {
    return "COM" + std::to_string(kFirstComPort) + " to COM" + std::to_string(kLastComPort);
}

std::string ComNamesUpTo(int last) {
    return "COM" + std::to_string(kFirstComPort) + "-COM" + std::to_string(last);
}

std::vector<int> ComPortsToTry() {
    std::vector<int> ports;
    for (int n = kFirstComPort; n <= kLastTriedComPort; ++n)
        ports.push_back(n);
    for (const SystemComPort& port : SystemComPorts())
        if (port.number > kLastTriedComPort)
            ports.push_back(port.number);
    return ports;
}

std::string WindowsDevicePath(std::string_view name) {
    return std::string(kWindowsDevicePrefix) + std::string(name);
}

std::string_view PortNameOf(std::string_view path) {
    if (path.starts_with(kWindowsDevicePrefix))
        path.remove_prefix(kWindowsDevicePrefix.size());
    return path;
}
