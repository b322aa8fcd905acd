#pragma once
// What SetupAPI tells of the serial port devices, for the port descriptions and the port
// watcher. Internal to the link.

#include <map>
#include <string>
#include <string_view>
#include <windows.h>

#include <setupapi.h>

// The "PortName" value of a device's registry key: "COM3"; empty when it has none.
std::wstring PortNameValue(HDEVINFO devices, SP_DEVINFO_DATA& device);

// "usb:0403:6001:A50285BI" from a USB device's instance ID "USB\VID_0403&PID_6001\A50285BI";
// empty for any other ID, and where the last part is one Windows made up for a device
// without a serial number (it holds '&': "5&2C3F1A2&0&1").
std::string UsbIdentityOfInstanceId(std::wstring_view id);

// The USB identities (as PresentPort::adapter) of the present port devices that have one, by
// their upper-case port name ("COM3").
std::map<std::string, std::string> UsbPortIdentities();
