#include "port_device.h"

#include "com_names.h"
#include "port_observer.h"

#include <windows.h>

bool LearnDevice(PortDescription& port) {
    const int n = ComPortNumberInAnyCase(PortNameOf(port.path));
    for (SystemComPort& listed : SystemComPorts())
        if (listed.number == n)
            port.product = std::move(listed.friendlyName);
    return false;
}

// Opening a COM port needs no privilege on Windows; nothing a user could change.
void ExplainRefusal(PortDescription& port) {
    port.advice = AccessAdvice::AskAdministrator;
}

bool HeldByThisProcess(const std::string& path) {
    const std::optional<OpenedPort> open = CurrentOpenPort();
    return open && _stricmp(open->device.c_str(), path.c_str()) == 0;
}
