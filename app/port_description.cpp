/*
 * Builds two texts for the operator about a COM number, both starting from the path that
 * ComDevicePath gives. One follows links to the real tty and looks up its USB product in sysfs;
 * the other turns the access check into a reason, taking the detail from the file's group or this
 * process's open port. An empty string means there is nothing to tell.
 */
#include "app/port_description.h"

#include "link/com_names.h"
#include "link/serial_port.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string PortName(int n) {
    return "COM" + std::to_string(n);
}

// The USB product string of a tty: sysfs keeps it in the USB device, one or two levels
// above the tty's device (ttyACM: the interface; ttyUSB: the usb-serial port below it).
std::string UsbProduct(const fs::path& device) {
    std::error_code error;
    fs::path dir = fs::canonical(fs::path("/sys/class/tty") / device.filename() / "device", error);
    // Level 0 is the tty's own device, levels 1 and 2 are its parents. With a device directory
    // ending in 1-2/1-2:1.0/ttyUSB0, level 2 is 1-2, the USB device that has the product file.
    for (int level = 0; !error && level < 3 && dir.has_relative_path(); ++level) {
        std::ifstream file(dir / "product");
        std::string product;
        if (file && std::getline(file, product) && !product.empty())
            return product;
        dir = dir.parent_path();
    }
    return {};
}

bool HeldByThisProcess(const std::string& path) {
    struct stat held {};
    struct stat device {};
    // Device numbers are compared, not paths, so a link to the open tty matches too.
    return g_hPort && fstat(g_hPort.Fd(), &held) == 0 && stat(path.c_str(), &device) == 0 &&
           S_ISCHR(device.st_mode) && held.st_rdev == device.st_rdev;
}

std::string GroupOf(const std::string& path) {
    struct stat device {};
    if (stat(path.c_str(), &device) != 0)
        return {};
    const group* entry = getgrgid(device.st_gid);
    // A group without a name is given by its number.
    return entry ? entry->gr_name : std::to_string(device.st_gid);
}

} // namespace

std::string DescribePortDevice(int n) {
    const std::string path = ComDevicePath(n);
    if (path.empty())
        return {};
    std::string text = PortName(n) + ": " + path;
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    if (error)
        return text;
    if (target != fs::path(path))
        text += " → " + target.string();
    if (const std::string product = UsbProduct(target); !product.empty())
        text += " (" + product + ")";
    return text;
}

std::string ExplainPortAccess(int n) {
    const std::string path = ComDevicePath(n);
    switch (CheckPortAccess(n)) {
    case PortAccess::NoPermission:
        return PortName(n) + " (" + path + ") 无访问权限：需加入 " + GroupOf(path) + " 组";
    case PortAccess::Busy:
        if (HeldByThisProcess(path))
            return PortName(n) + " 已由本程序打开，请先关闭串口";
        return PortName(n) + " (" + path + ") 正被其他程序占用";
    case PortAccess::Available:
    case PortAccess::Missing:
    case PortAccess::Failed:
        break;
    }
    return {};
}
