#include "port_watch.h"

#include "com_names.h"
#include "wide_text.h"

#include <windows.h>

// A COM name is present while the system has it as a DOS device: the driver makes it when
// the port starts and removes it when the port goes (under Wine: while dosdevices/comN
// exists). Asking opens nothing, so a port in use is not disturbed.
std::vector<PresentPort> ListPresentPorts() {
    std::vector<PresentPort> ports;
    wchar_t target[512];
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        const std::string name = "COM" + std::to_string(n);
        if (QueryDosDeviceW(WideText(name).c_str(), target, std::size(target)) == 0 &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            continue;
        ports.push_back({n, name, WindowsDevicePath(name)});
    }
    return ports;
}
