#include "com_names.h"

#include "port_device.h"
#include "win32_handle.h"

namespace {

constexpr DWORD kNoSuchDevice = 433; // ERROR_NO_SUCH_DEVICE, which mingw's headers lack

} // namespace

const std::string_view kPathSeparators = "\\/";

// The numbers the Device Manager offers a port: COM1-COM256.
const int kLastComPort = 256;

std::string ComDevicePath(int n) {
    if (n < kFirstComPort || n > kLastComPort)
        return {};
    return WindowsDevicePath("COM" + std::to_string(n));
}

std::string ComSearchText() {
    return ComNamesUpTo(kLastComPort);
}

std::string ResolvePortPath(std::string_view path) {
    return std::string(path);
}

PortAccess CheckPathAccess(const std::string& path) {
    // The driver refuses a second open of the port we hold; Wine does not, so the link's
    // own port is told apart here.
    if (HeldByThisProcess(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return PortAccess::Busy;
    }
    const UniqueHandle port = OpenComDevice(path);
    if (port)
        return PortAccess::Available;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case kNoSuchDevice:
    case ERROR_DEVICE_REMOVED:
        return PortAccess::Missing;
    // A serial driver refuses a second open of its port with access denied: that is a port
    // held by another program. Opening a COM port needs no privilege on Windows.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return PortAccess::Busy;
    default:
        return PortAccess::Failed;
    }
}

PortAccess CheckPortAccess(int n) {
    return CheckPathAccess(ComDevicePath(n));
}
