#pragma once
// Windows-style port names ("COM3", "\\.\COM3") and the devices behind them.
//
// On Windows they are the system's own COM ports. On Linux, with ORVANTIS_PORT_DIR set,
// COMn is the entry named COMn in that directory (normally a symbolic link) and no other port
// exists; otherwise COM1-COM10 are /dev/ttyUSB0-9, COM11-COM20 /dev/ttyACM0-9 and
// COM21-COM29 /dev/ttyS0-8 (posix_com_names.cpp).

#include <string>
#include <string_view>

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 29;

// The device path behind COMn (not checked for existence); empty when n is out of range.
// On Windows "\\.\COMn", the one form that opens COM10 and above.
std::string ComDevicePath(int n);

// Where the COM names lead, for telling why none was found: "/dev/ttyUSB0-9, /dev/ttyACM0-9,
// /dev/ttyS0-8", "COM1-COM29 in DIR" with ORVANTIS_PORT_DIR, "COM1-COM29" on Windows.
std::string ComSearchText();

// The number n of "COMn" (1..29), or 0 when the name is no such port ("COM03", "COM30").
int ComPortNumber(std::string_view name);

// The Windows device path of a port name, as the connection procedure builds it: "\\.\COM3"
// for "COM3".
std::string WindowsDevicePath(std::string_view name);

// The port name a path stands for: "COM3" for "\\.\COM3"; any other path names itself.
std::string_view PortNameOf(std::string_view path);

// The path the system opens: on Linux "\\.\COMn" mapped as above (a "\\.\" name that maps to
// nothing gives an empty path, which no open accepts); any other path, and every path on
// Windows, as it is.
std::string ResolvePortPath(std::string_view path);

// Why a port can or cannot be opened, for telling the operator.
enum class PortAccess { Available, Missing, NoPermission, Busy, Failed };

// Tries to open `path` the way OpenPort does and closes it again at once.
// LastSystemError() (host.h) tells the failure of an open that was Failed.
PortAccess CheckPathAccess(const std::string& path);

// CheckPathAccess of the device behind COMn.
PortAccess CheckPortAccess(int n);
