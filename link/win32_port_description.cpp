#include "port_device.h"

#include "com_names.h"
#include "port_observer.h"
#include "wide_text.h"
#include "win32_port_devices.h"

#include <windows.h>

// initguid.h first: the class and interface GUIDs are defined here, not only declared.
#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>
#include <winioctl.h>

std::wstring PortNameValue(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    wchar_t name[64] = {};
    DWORD size = sizeof name - sizeof name[0];
    DWORD type = 0;
    const bool read = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                       reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read && type == REG_SZ ? std::wstring(name) : std::wstring();
}

namespace {

// Where Windows lists serial ports: the Ports class (USB adapters, on-board UARTs) and any
// device that offers the COM port interface (modems and some USB CDC drivers).
struct DeviceSet {
    const GUID* guid;
    DWORD flags;
};
const DeviceSet kDeviceSets[] = {
    {&GUID_DEVCLASS_PORTS, DIGCF_PRESENT},
    {&GUID_DEVINTERFACE_COMPORT, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE},
};

std::wstring FriendlyName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    wchar_t name[256] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                           reinterpret_cast<BYTE*>(name), sizeof name - sizeof name[0],
                                           nullptr))
        return {};
    return name;
}

std::string FriendlyNameOf(const std::string& portName) {
    const std::wstring wanted = WideText(portName);
    for (const DeviceSet& set : kDeviceSets) {
        const HDEVINFO devices = SetupDiGetClassDevsW(set.guid, nullptr, nullptr, set.flags);
        if (devices == INVALID_HANDLE_VALUE)
            continue;
        std::wstring found;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD i = 0; found.empty() && SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
            if (_wcsicmp(PortNameValue(devices, device).c_str(), wanted.c_str()) == 0)
                found = FriendlyName(devices, device);
        }
        SetupDiDestroyDeviceInfoList(devices);
        if (!found.empty())
            return Utf8Text(found);
    }
    return {};
}

} // namespace

bool LearnDevice(PortDescription& port) {
    port.product = FriendlyNameOf(std::string(PortNameOf(port.path)));
    return false;
}

// Opening a COM port needs no privilege on Windows; nothing a user could change.
void ExplainRefusal(PortDescription& port) {
    port.advice = AccessAdvice::AskAdministrator;
}

bool HeldByThisProcess(const std::string& path) {
    const std::optional<OpenedPort> open = CurrentOpenPort();
    return open && _stricmp(open->device.c_str(), path.c_str()) == 0;
}
