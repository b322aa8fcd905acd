#include "com_names.h"

#include "wide_text.h"
#include "win32_port_devices.h"

#include <windows.h>

// initguid.h first: the class and interface GUIDs are defined here, not only declared.
#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>
#include <winioctl.h>

#include <iterator>
#include <map>

namespace {

int PortNumberOf(const std::wstring& name) {
    return ComPortNumberInAnyCase(Utf8Text(name));
}

// A REG_SZ value of at most 255 characters; empty when there is none.
std::wstring TextValue(HKEY key, const wchar_t* name) {
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof text[0];
    DWORD type = 0;
    const bool read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text),
                                       &size) == ERROR_SUCCESS;
    return read && type == REG_SZ ? std::wstring(text) : std::wstring();
}

// Every port a serial driver has started is a value of SERIALCOMM: "\Device\Serial0" = "COM1".
void AddStartedPorts(std::map<int, std::string>& ports) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t device[256] = {};
        DWORD deviceLength = std::size(device);
        wchar_t name[64] = {};
        DWORD size = sizeof name - sizeof name[0];
        DWORD type = 0;
        const LSTATUS status = RegEnumValueW(key, i, device, &deviceLength, nullptr, &type,
                                             reinterpret_cast<BYTE*>(name), &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        if (const int n = PortNumberOf(name); n != 0)
            ports.try_emplace(n);
    }
    RegCloseKey(key);
}

// Where the Device Manager lists serial ports: the Ports class (USB adapters, on-board UARTs;
// its parallel ports have LPT names) and any device that offers the COM port interface
// (modems and some USB CDC drivers). Each device's COM name is its key's "PortName".
struct DeviceSet {
    const GUID* guid;
    DWORD flags;
};
const DeviceSet kDeviceSets[] = {
    {&GUID_DEVCLASS_PORTS, DIGCF_PRESENT},
    {&GUID_DEVINTERFACE_COMPORT, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE},
};

} // namespace

std::wstring PortNameValue(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    const HKEY key =
        SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    std::wstring name = TextValue(key, L"PortName");
    RegCloseKey(key);
    return name;
}

namespace {

std::wstring FriendlyName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    wchar_t name[256] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                           reinterpret_cast<BYTE*>(name),
                                           sizeof name - sizeof name[0], nullptr))
        return {};
    return name;
}

void AddListedDevices(std::map<int, std::string>& ports) {
    for (const DeviceSet& set : kDeviceSets) {
        const HDEVINFO devices = SetupDiGetClassDevsW(set.guid, nullptr, nullptr, set.flags);
        if (devices == INVALID_HANDLE_VALUE)
            continue;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
            const int n = PortNumberOf(PortNameValue(devices, device));
            if (n == 0)
                continue;
            std::string& friendly = ports[n];
            if (friendly.empty())
                friendly = Utf8Text(FriendlyName(devices, device));
        }
        SetupDiDestroyDeviceInfoList(devices);
    }
}

} // namespace

std::vector<SystemComPort> SystemComPorts() {
    std::map<int, std::string> ports; // number, friendly name
    AddStartedPorts(ports);
    AddListedDevices(ports);
    std::vector<SystemComPort> list;
    for (auto& [number, friendly] : ports)
        list.push_back({number, std::move(friendly)});
    return list;
}
