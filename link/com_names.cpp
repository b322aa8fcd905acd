#include "com_names.h"

#include "port_open.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace {

constexpr std::string_view kWindowsDevicePrefix = "\\\\.\\";

struct DeviceRange {
    int firstPort;
    const char* prefix;
};

// COM1-COM10 USB serial adapters, COM11-COM20 USB modems (CDC ACM), COM21-COM29 on-board UARTs.
constexpr DeviceRange kFixedTable[] = {
    {1, "/dev/ttyUSB"},
    {11, "/dev/ttyACM"},
    {21, "/dev/ttyS"},
};

} // namespace

int ComPortNumber(std::string_view name) {
    if (!name.starts_with("COM"))
        return 0;
    name.remove_prefix(3);
    if (name.empty() || name.front() == '0')
        return 0;
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size())
        return 0;
    return n >= kFirstComPort && n <= kLastComPort ? n : 0;
}

std::string ComDevicePath(int n) {
    if (n < kFirstComPort || n > kLastComPort)
        return {};
    const std::string name = "COM" + std::to_string(n);
    if (const char* dir = std::getenv("ORVANTIS_PORT_DIR"); dir != nullptr)
        return std::string(dir) + "/" + name;
    for (int i = std::size(kFixedTable) - 1; i >= 0; --i) {
        if (n >= kFixedTable[i].firstPort)
            return kFixedTable[i].prefix + std::to_string(n - kFixedTable[i].firstPort);
    }
    return {};
}

std::string WindowsDevicePath(std::string_view name) {
    return std::string(kWindowsDevicePrefix) + std::string(name);
}

std::string_view PortNameOf(std::string_view path) {
    if (path.starts_with(kWindowsDevicePrefix))
        path.remove_prefix(kWindowsDevicePrefix.size());
    return path;
}

std::string ResolvePortPath(std::string_view path) {
    if (!path.starts_with(kWindowsDevicePrefix))
        return std::string(path);
    return ComDevicePath(ComPortNumber(PortNameOf(path)));
}

PortAccess CheckPathAccess(const std::string& path) {
    // No TIOCEXCL here: it would stay on a terminal that another process keeps open.
    const UniqueFd port = OpenExclusive(path, false);
    if (port)
        return PortAccess::Available;
    switch (errno) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        return PortAccess::Missing;
    case EACCES:
    case EPERM:
        return PortAccess::NoPermission;
    case EBUSY:
        return PortAccess::Busy;
    default:
        return PortAccess::Failed;
    }
}

PortAccess CheckPortAccess(int n) {
    return CheckPathAccess(ComDevicePath(n));
}
