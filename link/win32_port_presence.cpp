#include "port_watch.h"

#include "com_names.h"
#include "wide_text.h"
#include "win32_port_devices.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <cwctype>
#include <devguid.h>
#include <map>
#include <setupapi.h>
#include <set>
#include <vector>

std::string UsbIdentityOfInstanceId(std::wstring_view id) {
    // Instance IDs are compared without regard to case; the serial number keeps its own.
    std::wstring upper(id);
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    // USB\VID_vvvv&PID_pppp\serial
    constexpr std::size_t kVendor = 8, kProduct = 17, kSerial = 22;
    if (upper.size() <= kSerial || !upper.starts_with(L"USB\\VID_") ||
        upper.compare(kVendor + 4, 5, L"&PID_") != 0 || upper[kProduct + 4] != L'\\' ||
        upper.find_first_of(L"&\\", kSerial) != std::wstring::npos)
        return {};
    std::wstring ids = upper.substr(kVendor, 4) + L':' + upper.substr(kProduct, 4);
    for (wchar_t& c : ids)
        c = static_cast<wchar_t>(std::towlower(c));
    return "usb:" + Utf8Text(ids) + ":" + Utf8Text(id.substr(kSerial));
}

namespace {

// The USB identity of a port device: its own instance ID or that of a device above it (an
// FTDI port sits below its USB device, a CDC modem's interface below the composite one).
std::string UsbIdentityOf(DEVINST device) {
    for (int level = 0; level < 4; ++level) {
        wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
        if (CM_Get_Device_IDW(device, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
            return {};
        if (std::string identity = UsbIdentityOfInstanceId(id); !identity.empty())
            return identity;
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS)
            return {};
        device = parent;
    }
    return {};
}

} // namespace

std::map<std::string, std::string> UsbPortIdentities() {
    std::map<std::string, std::string> identities;
    const HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return identities;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        std::wstring name = PortNameValue(devices, device);
        if (name.empty())
            continue;
        for (wchar_t& c : name)
            c = static_cast<wchar_t>(std::towupper(c));
        if (std::string identity = UsbIdentityOf(device.DevInst); !identity.empty())
            identities.emplace(Utf8Text(name), std::move(identity));
    }
    SetupDiDestroyDeviceInfoList(devices);
    return identities;
}

namespace {

// The COM numbers the system has as DOS devices, by number: a driver makes the name when its
// port starts and removes it when the port goes. One call lists every DOS device name.
std::set<int> DosComPorts() {
    std::vector<wchar_t> names(16384);
    for (;;) {
        const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
        if (length != 0)
            break;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= (1u << 22))
            return {};
        names.resize(names.size() * 2);
    }
    std::set<int> ports;
    for (const wchar_t* name = names.data(); *name != L'\0'; name += wcslen(name) + 1)
        if (const int n = ComPortNumberInAnyCase(Utf8Text(name)); n != 0)
            ports.insert(n);
    return ports;
}

} // namespace

// Asking opens nothing, so a port in use is not disturbed. Under Wine the names are those it
// made at its start (dosdevices links made later are not among them).
std::vector<PresentPort> ListPresentPorts() {
    std::vector<PresentPort> ports;
    const std::set<int> present = DosComPorts();
    if (present.empty())
        return ports;
    const std::map<std::string, std::string> identities = UsbPortIdentities();
    for (const int n : present) {
        const std::string name = "COM" + std::to_string(n);
        const auto identity = identities.find(name);
        ports.push_back(
            {n, name, identity != identities.end() ? identity->second : WindowsDevicePath(name)});
    }
    return ports;
}
