#pragma once
// Windows-style port names ("COM3", "\\.\COM3") and the devices behind them.
//
// On Windows they are the system's own COM ports, COM1-COM256. On Linux they are COM1-COM29:
// with ORVANTIS_PORT_DIR set, COMn is the entry named COMn in that directory (normally a
// symbolic link) and no other port exists; otherwise COM1-COM10 are /dev/ttyUSB0-9,
// COM11-COM20 /dev/ttyACM0-9 and COM21-COM29 /dev/ttyS0-8 (posix_com_names.cpp).

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kFirstComPort = 1;
// The last COM name there is: 29 on Linux, 256 on Windows.
extern const int kLastComPort;
// Every list of ports tries COM1 to this one by opening it, as the port dialog's template
// lists them; the system's own list adds the others (ComPortsToTry).
inline constexpr int kLastTriedComPort = 29;

// The device path behind COMn (not checked for existence); empty when n is out of range.
// On Windows "\\.\COMn", the one form that opens COM10 and above.
std::string ComDevicePath(int n);

// Where the COM names lead, for telling why none was found: "/dev/ttyUSB0-9, /dev/ttyACM0-9,
// /dev/ttyS0-8", "COM1-COM29 in DIR" with ORVANTIS_PORT_DIR, "COM1-COM256" on Windows.
std::string ComSearchText();

// "COM1 to COM29" on Linux, "COM1 to COM256" on Windows: the names there are, for messages.
std::string ComRangeText();

// "COM1-COM29" for 29: the COM names up to COM`last`, for help and messages.
std::string ComNamesUpTo(int last);

// The number n of "COMn" (kFirstComPort..kLastComPort), or 0 when the name is no such port
// ("COM03", "com3", "COM30" on Linux, "COM257").
int ComPortNumber(std::string_view name);

// ComPortNumber of a name in any case, as Windows writes them: 3 for "com3".
int ComPortNumberInAnyCase(std::string_view name);

// A COM port that the system itself lists.
struct SystemComPort {
    int number = 0;           // n of COMn
    std::string friendlyName; // as the Device Manager shows it, "USB-SERIAL CH340 (COM35)";
                              // empty where the system has none
};

// The COM ports the system has, by number, each once. On Windows those that a driver has
// started (HARDWARE\DEVICEMAP\SERIALCOMM) and those of SetupAPI's Ports class and of the COM
// port interface; none on Linux, whose COM names are the fixed ones above. Read anew on every
// call, so a port plugged in since the last one is there.
std::vector<SystemComPort> SystemComPorts();

// The COM port numbers a list of ports tries: COM1-COM29 in order, then those above that
// SystemComPorts lists, by number.
std::vector<int> ComPortsToTry();

// The characters that mark a path, as against a port name: "/", and on Windows also "\".
extern const std::string_view kPathSeparators;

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
