#include "port_watch.h"

#include "com_names.h"

#include <filesystem>
#include <libudev.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct UdevUnref {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using Udev = std::unique_ptr<udev, UdevUnref>;
using UdevDevice = std::unique_ptr<udev_device, UdevUnref>;

std::string Attribute(udev_device* device, const char* name) {
    const char* value = udev_device_get_sysattr_value(device, name);
    return value != nullptr ? value : "";
}

// The USB device's vendor, product and serial number, read from sysfs (so also where no
// udev daemon runs); empty when the tty is on no USB device or that has no serial number.
std::string UsbIdentity(udev* context, dev_t device) {
    if (context == nullptr)
        return {};
    const UdevDevice tty(udev_device_new_from_devnum(context, 'c', device));
    if (!tty)
        return {};
    // The parent is owned by the tty's device.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device");
    if (usb == nullptr)
        return {};
    const std::string serial = Attribute(usb, "serial");
    if (serial.empty())
        return {};
    return "usb:" + Attribute(usb, "idVendor") + ":" + Attribute(usb, "idProduct") + ":" + serial;
}

// The device path a COM name leads to: a link's own target (a /dev/serial/by-id name stays
// that name), else the path itself.
std::string DevicePath(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        if (std::filesystem::path target = std::filesystem::read_symlink(path, error); !error)
            return target.string();
    return path;
}

} // namespace

std::vector<PresentPort> ListPresentPorts() {
    const Udev context(udev_new());
    std::vector<PresentPort> ports;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        const std::string path = ComDevicePath(n);
        struct stat device {};
        if (stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
            continue;
        std::string adapter = UsbIdentity(context.get(), device.st_rdev);
        if (adapter.empty())
            adapter = DevicePath(path);
        ports.push_back({n, "COM" + std::to_string(n), std::move(adapter)});
    }
    return ports;
}
