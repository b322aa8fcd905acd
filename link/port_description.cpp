#include "port_description.h"

#include "com_names.h"
#include "host.h"
#include "port_device.h"

namespace {

PortDescription Describe(std::string name, std::string path) {
    PortDescription port;
    port.name = std::move(name);
    port.path = std::move(path);
    if (port.path.empty())
        return port;
    const bool dangling = LearnDevice(port);
    const PortAccess access = CheckPathAccess(port.path);
    const int openError = LastSystemError();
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
        if (port.state == PortState::Busy)
            port.holder = FindPortHolder(port.path);
        break;
    case PortAccess::Failed:
        port.state = PortState::Failed;
        port.errorText = SystemErrorText(openError);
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
