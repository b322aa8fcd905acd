#include "port_description.h"

#include "com_names.h"
#include "serial_port.h"

#include <cerrno>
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

bool HeldByThisProcess(const std::string& path) {
    struct stat held {};
    struct stat device {};
    return g_hPort && fstat(g_hPort.Fd(), &held) == 0 && stat(path.c_str(), &device) == 0 &&
           S_ISCHR(device.st_mode) && held.st_rdev == device.st_rdev;
}

std::string UserName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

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

PortDescription Describe(std::string name, std::string path) {
    PortDescription port;
    port.name = std::move(name);
    port.path = std::move(path);
    if (port.path.empty())
        return port;
    std::error_code error;
    const fs::path resolved = fs::canonical(port.path, error);
    bool dangling = false;
    if (!error) {
        if (resolved != fs::path(port.path))
            port.target = resolved.string();
        port.product = UsbProduct(resolved);
    } else if (fs::is_symlink(fs::symlink_status(port.path, error))) {
        dangling = true;
        port.target = fs::read_symlink(port.path, error).string();
    }
    const PortAccess access = CheckPathAccess(port.path);
    const int openError = errno;
    switch (access) {
    case PortAccess::Available:
        port.state = PortState::Available;
        break;
    case PortAccess::Missing:
        port.state = dangling ? PortState::DanglingLink : PortState::Missing;
        break;
    case PortAccess::NoPermission:
        port.state = PortState::NoPermission;
        ExplainRefusal(port);
        break;
    case PortAccess::Busy:
        port.state = HeldByThisProcess(port.path) ? PortState::HeldHere : PortState::Busy;
        break;
    case PortAccess::Failed:
        port.state = PortState::Failed;
        port.errorNumber = openError;
        break;
    }
    return port;
}

} // namespace

PortDescription DescribeComPort(int n) {
    return Describe("COM" + std::to_string(n), ComDevicePath(n));
}

PortDescription DescribePortPath(const std::string& path) {
    return Describe(path, path);
}
