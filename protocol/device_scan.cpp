#include "device_scan.h"

#include "link/network_name.h"
#include "link/serial_port.h"
#include "plain_frame.h"
#include "quiet_line.h"

namespace {

ProbeReply Probe() {
    WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()),
              ReplyShape::UnlikeRequest);
    const ProbeReply reply = ReceiveProbeReply();
    // The scan's next rate reopens the port or changes its rate, which forgets the wait: it
    // keeps its timing.
    EndExchange(reply == ProbeReply::Identified);
    return reply;
}

} // namespace

int ProbeDevice() {
    return Probe() == ProbeReply::Identified ? 1 : 0;
}

namespace {

// The probe on a port just opened at a rate. A server that keeps its own rate sends what it
// has to say at the connect (a banner) without waiting for the first request, whose reply's
// place it then takes: what is no reply there is let pass once, after the quiet it leaves.
bool Identified() {
    ProbeReply reply = Probe();
    if (reply == ProbeReply::Other && PortRateSetByServer() && !PortLineLost())
        reply = Probe();
    return reply == ProbeReply::Identified;
}

// The port at `rate`: changed on the port this scan opened where it can be, otherwise opened
// anew. 1 open at it, 0 it could not be opened, -1 the line was lost changing the rate.
int SetScanRate(const std::string& path, int rate, bool& opened) {
    if (opened && g_hPort) {
        const int changed = ChangePortRate(rate);
        if (changed != 0)
            return changed;
        ClosePort();
    }
    opened = OpenPort(path.c_str(), rate) == 1;
    return opened ? 1 : 0;
}

ScanResult ServerRateResult(ScanOutcome outcome) {
    return {outcome, 0, true, PortRatesRefused()};
}

} // namespace

ScanResult ScanDeviceRate(const std::string& path) {
    bool opened = false;
    for (const int rate : kScanRates) {
        int set = SetScanRate(path, rate, opened);
        bool answered = set > 0 && Identified();
        // A server that refused may have been closing the device of its client before, and
        // a busy one parts its words from its close, past what the link waits for: the probe,
        // which changes nothing, is made once more on a connection of its own.
        if (!answered && PortRefusedByServer()) {
            ClosePort();
            opened = false;
            set = SetScanRate(path, rate, opened);
            answered = set > 0 && Identified();
        }
        // A server that cannot be reached is no nearer at another rate.
        if (set == 0 && IsNetworkPortName(path))
            return {ScanOutcome::PortError, 0};
        if (set == 0)
            continue;
        if (set < 0 || (!answered && PortLineLost())) {
            const bool refused = PortRefusedByServer();
            ClosePort();
            return {refused ? ScanOutcome::PortError : ScanOutcome::LineLost, 0};
        }
        if (PortRateSetByServer())
            return ServerRateResult(answered ? ScanOutcome::Connected : ScanOutcome::Tried);
        if (answered)
            return {ScanOutcome::Connected, rate};
    }
    if (SetScanRate(path, kFallbackRate, opened) != 1)
        return {ScanOutcome::PortError, 0};
    // A server that stopped confirming rates keeps its own: the fallback is not reported set.
    if (PortRateSetByServer())
        return ServerRateResult(ScanOutcome::Tried);
    return {ScanOutcome::Tried, kFallbackRate};
}
