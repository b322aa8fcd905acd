#pragma once
// What the port dialog tells the operator about the Linux devices behind the COM names.

#include <string>

// "COMn: /dev/ttyUSB0", with the target of a symbolic link and the USB product name where
// sysfs has one; empty when n names no device.
std::string DescribePortDevice(int n);

// Why a present COMn cannot be offered (no permission: which group; busy: held by another
// program or by this one), or empty when it can be opened or is not there at all.
std::string ExplainPortAccess(int n);
