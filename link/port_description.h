#pragma once
// What can be told about the device behind a port name: where it leads and, when it cannot
// be opened, why and what would help. The port dialog and zarqctl word it each in their own
// language.

#include "link/port_holder.h"

#include <optional>
#include <string>
#include <sys/types.h>

enum class PortState {
    Available,    // can be opened now
    Missing,      // nothing there
    DanglingLink, // a symbolic link whose target does not exist
    NoPermission, // there, but this user may not open it
    Busy,         // held by another program
    HeldHere,     // held by this process: it is the open port
    Failed,       // there, but the open failed otherwise (errorText)
};

// What a user refused access can do about it, from the device's owner, group and mode.
enum class AccessAdvice {
    None,             // not a permission problem
    JoinGroup,        // the device's group may read and write it: join that group
    AskAdministrator, // its group may not: only an administrator can grant access (udev rule)
};

struct PortDescription {
    std::string name;    // "COM3", or the path as given
    std::string path;    // the device path that is opened; empty for a COM number out of range
    std::string target;  // where `path` leads when it is a symbolic link (even a dangling one)
    std::string product; // the USB product name where sysfs has one; on Windows the device's
                         // friendly name: "USB-SERIAL CH340 (COM3)"
    PortState state = PortState::Missing;
    std::string errorText; // the system's words for a Failed open
    AccessAdvice advice = AccessAdvice::None;
    // The device's owner, group (names, or numbers without one) and permission bits; filled
    // for NoPermission on Linux.
    std::string owner;
    std::string group;
    mode_t mode = 0;
    // The program that holds a Busy port, where the system shows it.
    std::optional<PortHolder> holder;
};

// COMn, mapped as the serial link maps it.
PortDescription DescribeComPort(int n);

// Any device path, named by itself.
PortDescription DescribePortPath(const std::string& path);
