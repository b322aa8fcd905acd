#include "port_device.h"

#include "serial_port.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The USB product string of a tty: sysfs keeps it in the USB device, one or two levels
// above the tty's device (ttyACM: the interface; ttyUSB: the usb-serial port below it).
std::string UsbProduct(const fs::path& device) {
    std::error_code error;
    fs::path dir = fs::canonical(fs::path("/sys/class/tty") / device.filename() / "device", error);
    for (int level = 0; !error && level < 3 && dir.has_relative_path(); ++level) {
        std::ifstream file(dir / "product");
        std::string product;
        if (file && std::getline(file, product) && !product.empty())
            return product;
        dir = dir.parent_path();
    }
    return {};
}

std::string UserName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

} // namespace

// Joining the device's group helps only when that group may both read and write it; a
// device only its owner may open (root:root 0600) needs an administrator.
void ExplainRefusal(PortDescription& port) {
    struct stat device {};
    if (stat(port.path.c_str(), &device) != 0) {
        port.advice = AccessAdvice::AskAdministrator;
        return;
    }
    port.owner = UserName(device.st_uid);
    port.group = GroupName(device.st_gid);
    port.mode = device.st_mode & 07777;
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    port.advice = (device.st_mode & kGroupReadWrite) == kGroupReadWrite
                      ? AccessAdvice::JoinGroup
                      : AccessAdvice::AskAdministrator;
}

bool LearnDevice(PortDescription& port) {
    std::error_code error;
    const fs::path resolved = fs::canonical(port.path, error);
    if (!error) {
        if (resolved != fs::path(port.path))
            port.target = resolved.string();
        port.product = UsbProduct(resolved);
        return false;
    }
    if (!fs::is_symlink(fs::symlink_status(port.path, error)))
        return false;
    port.target = fs::read_symlink(port.path, error).string();
    return true;
}

bool HeldByThisProcess(const std::string& path) {
    struct stat held {};
    struct stat device {};
    return g_hPort && fstat(g_hPort.Fd(), &held) == 0 && stat(path.c_str(), &device) == 0 &&
           S_ISCHR(device.st_mode) && held.st_rdev == device.st_rdev;
}
