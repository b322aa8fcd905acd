/*
 * Maps COM numbers to device paths and probes whether they open. The path lies in the
 * ORVANTIS_PORT_DIR folder when that is set, else it comes from a fixed table. The variable is
 * read on each call, so nothing is cached. ResolvePortPath and CheckPortAccess both go through
 * ComDevicePath.
 */
#include "com_names.h"

#include "port_open.h"

#include <cerrno>
#include <cstdlib>

namespace {

// No end is stored: a range runs to the next entry's firstPort, so entries must stay in ascending
// order.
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

const std::string_view kPathSeparators = "/";

const int kLastComPort = 29;

std::string ComDevicePath(int n) {
    if (n < kFirstComPort || n > kLastComPort)
        return {};
    const std::string name = "COM" + std::to_string(n);
    if (const char* dir = std::getenv("ORVANTIS_PORT_DIR"); dir != nullptr)
        return std::string(dir) + "/" + name;
    // Searched from the highest range down: COM13 is below 21 but not below 11, which gives
    // /dev/ttyACM2.
    for (int i = std::size(kFixedTable) - 1; i >= 0; --i) {
        if (n >= kFixedTable[i].firstPort)
            return kFixedTable[i].prefix + std::to_string(n - kFixedTable[i].firstPort);
    }
    return {};
}

std::string ComSearchText() {
    const std::string names = ComNamesUpTo(kLastComPort);
    if (const char* dir = std::getenv("ORVANTIS_PORT_DIR"); dir != nullptr)
        return names + " in " + dir;
    std::string text;
    for (std::size_t i = 0; i < std::size(kFixedTable); ++i) {
        // The first range ends at COM10 and reads /dev/ttyUSB0-9; the last ends at kLastComPort
        // and reads /dev/ttyS0-8.
        const int last =
            i + 1 < std::size(kFixedTable) ? kFixedTable[i + 1].firstPort - 1 : kLastComPort;
        text += (i == 0 ? "" : ", ") + std::string(kFixedTable[i].prefix) + "0-" +
                std::to_string(last - kFixedTable[i].firstPort);
    }
    return text;
}

// The fixed table is all there is; nothing beyond it.
std::vector<SystemComPort> SystemComPorts() {
    return {};
}

std::string ResolvePortPath(std::string_view path) {
    // Text that PortNameOf leaves unchanged passes through as it stands.
    if (PortNameOf(path) == path)
        return std::string(path);
    return ComDevicePath(ComPortNumber(PortNameOf(path)));
}

PortAccess CheckPathAccess(const std::string& path) {
    // No TIOCEXCL here: it would stay on a terminal that another process keeps open.
    const UniqueFd port = OpenExclusive(path, false);
    if (port)
        return PortAccess::Available;
    // Reads errno as OpenExclusive left it, so no call that may set it can go in between.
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
