#pragma once
// A serial port as the Device Manager lists it, registered for a test and removed again
// after it: a device of the Ports class with its COM name ("PortName") in its device key and
// its friendly name as a property. Windows only.

#include <string>
#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

class ListedAdapter {
public:
    // With `instanceId` the device's instance ID is that ("USB\VID_0403&PID_6001\A50285BI");
    // without, one is made up.
    ListedAdapter(const std::wstring& portName, const std::wstring& friendlyName,
                  const wchar_t* instanceId = nullptr) {
        m_devices = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
        if (m_devices == INVALID_HANDLE_VALUE)
            return;
        m_device.cbSize = sizeof m_device;
        if (!SetupDiCreateDeviceInfoW(m_devices, instanceId ? instanceId : L"ORVANTISTEST",
                                      &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                      instanceId ? 0 : DICD_GENERATE_ID, &m_device) ||
            !SetupDiRegisterDeviceInfo(m_devices, &m_device, 0, nullptr, nullptr, nullptr))
            return;
        m_registered = true;
        const HKEY key = SetupDiCreateDevRegKeyW(m_devices, &m_device, DICS_FLAG_GLOBAL, 0,
                                                 DIREG_DEV, nullptr, nullptr);
        m_complete = SetupDiSetDeviceRegistryPropertyW(
                         m_devices, &m_device, SPDRP_FRIENDLYNAME, Bytes(friendlyName),
                         Size(friendlyName)) &&
                     key != INVALID_HANDLE_VALUE &&
                     RegSetValueExW(key, L"PortName", 0, REG_SZ, Bytes(portName),
                                    Size(portName)) == ERROR_SUCCESS;
        if (key != INVALID_HANDLE_VALUE)
            RegCloseKey(key);
    }
    ~ListedAdapter() {
        if (m_registered)
            SetupDiRemoveDevice(m_devices, &m_device);
        if (m_devices != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(m_devices);
    }
    ListedAdapter(const ListedAdapter&) = delete;
    ListedAdapter& operator=(const ListedAdapter&) = delete;

    // Whether the device is listed with its name and friendly name.
    bool Listed() const { return m_complete; }

private:
    static const BYTE* Bytes(const std::wstring& text) {
        return reinterpret_cast<const BYTE*>(text.c_str());
    }
    static DWORD Size(const std::wstring& text) {
        return static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    }

    HDEVINFO m_devices = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA m_device{};
    bool m_registered = false;
    bool m_complete = false;
};
