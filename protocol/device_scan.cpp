#include "device_scan.h"

#include "link/serial_port.h"
#include "plain_frame.h"

int ProbeDevice() {
    WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()));
    return ReceiveProbeReply() ? 1 : 0;
}

ScanResult ScanDeviceRate(const std::string& path) {
    for (const int rate : kScanRates) {
        if (OpenPort(path.c_str(), rate) != 1)
            continue;
        if (ProbeDevice() == 1)
            return {ScanOutcome::Connected, rate};
        const bool lost = PortLineLost();
        ClosePort();
        if (lost)
            return {ScanOutcome::LineLost, 0};
    }
    if (OpenPort(path.c_str(), kFallbackRate) == 1)
        return {ScanOutcome::Tried, kFallbackRate};
    return {ScanOutcome::PortError, 0};
}
