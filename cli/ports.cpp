/*
 * Settles which serial or network port a command uses, opens it at a known rate, and lists ports
 * with their state. ChoosePort decides only the name and the path to open; ConnectPort then opens
 * that path at a given rate or lets the probe scan find one. Both report failure the same way: the
 * error is printed through Fail, exitStatus is set and nothing is returned, while on success
 * exitStatus stays as it was. No port handle is passed around, since ClosePort and LastOpenError
 * take no argument, so the cause of a failed open has to be read before another open is tried.
 */
#include "cli/ports.h"

#include "cli/output.h"
#include "link/com_names.h"
#include "link/network_name.h"
#include "link/port_description.h"
#include "link/serial_port.h"
#include "protocol/device_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct StateEntry {
    PortState state;
    const char* name; // in the JSON of `ports`
};

// These words are the "state" values in the JSON of the port list, so scripts may compare them. A
// new PortState needs a row here, as StateName gives an empty string for a state without one.
constexpr StateEntry kStateNames[] = {
    {PortState::Available, "available"},
    {PortState::Missing, "missing"},
    {PortState::DanglingLink, "invalid-link"},
    {PortState::NoPermission, "no-permission"},
    {PortState::Busy, "busy"},
    {PortState::HeldHere, "held"},
    {PortState::Failed, "failed"},
};

const char* StateName(PortState state) {
    const auto row = std::ranges::find(kStateNames, state, &StateEntry::state);
    return row == std::end(kStateNames) ? "" : row->name;
}

// At least four octal digits with leading zeros, so mode 0660 gives "0660" and mode 0 gives
// "0000".
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// "/dev/ttyUSB0 -> /dev/... (USB product)".
std::string DeviceText(const PortDescription& port) {
    std::string text = port.path;
    if (!port.target.empty())
        text += " -> " + port.target;
    if (!port.product.empty())
        text += " (" + port.product + ")";
    return text;
}

// An empty text means that nothing is known, which JSON shows as null and not as "".
Json Nullable(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

// ComPortNumber gives 0 for a name that is no COM name; such a name is then described as a device
// path.
PortDescription Describe(const ChosenPort& port) {
    const int n = ComPortNumber(port.name);
    return n != 0 ? DescribeComPort(n) : DescribePortPath(port.name);
}

// Call this straight after the failed open or scan, because the text comes from LastOpenError. A
// network name is handled first: it has an address but no local device whose state could explain
// the failure.
void CannotOpen(const ChosenPort& port, int& exitStatus) {
    if (IsNetworkPortName(port.name)) {
        const NetworkAddress address = ParseNetworkPortName(port.name).address;
        exitStatus = Fail(kExitPort, "cannot connect to " + NetworkEndpointText(address) + ": " +
                                         PortErrorText(LastOpenError()));
        return;
    }
    // The state is looked up now, after the failure, so it tells what stands in the way at this
    // moment.
    const PortDescription description = Describe(port);
    // It could be opened, so the line settings were refused.
    const std::string why = LastOpenFoundNoSerialPort() ? PortErrorText(LastOpenError())
                            : description.state == PortState::Available
                                ? "the line settings were refused (is it a serial port?)"
                                : PortStateText(description);
    // The device is added only where it says more than the name: "COM3 (/dev/ttyUSB0)", but plain
    // "/dev/ttyUSB0" when that was the name given.
    std::string where = port.name;
    if (description.path != port.name)
        where += " (" + description.path + ")";
    exitStatus = Fail(kExitPort, "cannot open " + where + ": " + why);
}

} // namespace

std::string PortStateText(const PortDescription& port) {
    switch (port.state) {
    case PortState::Available:
        return "available";
    case PortState::Missing:
        return "not present";
    case PortState::DanglingLink:
        return "invalid link: " + port.target + " does not exist";
    case PortState::NoPermission:
        // Joining a group helps only where the description advises it; otherwise the owner, group
        // and mode are shown, as in "root:root 0600", for an administrator to act on.
        if (port.advice == AccessAdvice::JoinGroup)
            return "no permission: join the group " + port.group + " (sudo usermod -aG " +
                   port.group + " $USER, then log in again)";
        return "no permission (" + port.owner + ":" + port.group + " " + ModeText(port.mode) +
               "): an administrator must grant access (a udev rule)";
    case PortState::Busy:
        // The holder is optional: a port can be known to be busy without the program being known.
        if (port.holder)
            return "busy: held by " + port.holder->name + " (" + std::to_string(port.holder->pid) +
                   ")";
        return "busy: held by another program";
    case PortState::HeldHere:
        return "held by this program";
    case PortState::Failed:
        return "cannot be opened: " + port.errorText;
    }
    // Reached only by a value outside the cases above, each of which returns.
    return {};
}

// The name is rebuilt from its number, so "com3" gives 3 and then "COM3"; 0 marks a text that is
// no COM name.
std::string PortNameInAnyCase(const std::string& text) {
    const int n = ComPortNumberInAnyCase(text);
    return n != 0 ? "COM" + std::to_string(n) : text;
}

// A requested name is not checked for existence here, so a wrong one fails later in ConnectPort
// with kExitPort, not kExitUsage.
std::optional<ChosenPort> ChoosePort(const std::string& requested, int& exitStatus) {
    if (!requested.empty()) {
        if (ComPortNumber(requested) != 0)
            return ChosenPort{requested, WindowsDevicePath(requested)};
        return ChosenPort{requested, requested};
    }
    std::vector<std::string> available;
    std::vector<std::string> refused;
    // Missing ports are left out of both lists. The others that cannot be opened are kept with
    // their reason, for the message when nothing is available.
    for (const int n : ComPortsToTry()) {
        const PortDescription port = DescribeComPort(n);
        if (port.state == PortState::Available)
            available.push_back(port.name);
        else if (port.state != PortState::Missing)
            refused.push_back(port.name + " " + PortStateText(port));
    }
    if (available.size() == 1)
        return ChosenPort{available.front(), WindowsDevicePath(available.front())};
    std::string message;
    // With COM3 busy and nothing else present this gives "no port can be opened; COM3 busy: held
    // by another program; name one with --port".
    if (available.empty()) {
        message = "no port can be opened";
        for (const std::string& why : refused)
            message += "; " + why;
    } else {
        message = "several ports can be opened:";
        for (const std::string& name : available)
            message += " " + name;
    }
    exitStatus = Fail(kExitUsage, message + "; name one with --port");
    return std::nullopt;
}

std::string NoRfc2217Message(const ChosenPort& port) {
    return "the server at " + NetworkEndpointText(ParseNetworkPortName(port.name).address) + " " +
           kNoRfc2217Text;
}

std::string NetworkNote(const ChosenPort& port) {
    return IsNetworkPortName(port.name)
               ? "; over a network, lost or delayed packets may be the cause as well"
               : std::string();
}

// On success the port is left open for the caller, and the result is the rate, where 0 is
// kRateSetByServer and still a success. Test the optional itself, not its value.
std::optional<int> ConnectPort(const ChosenPort& port, std::optional<int> rate, int& exitStatus) {
    if (rate) {
        if (OpenPort(port.openPath.c_str(), *rate) != 1) {
            CannotOpen(port, exitStatus);
            return std::nullopt;
        }
        // A rate asked for that no server confirmed is never taken as set.
        if (PortRatesRefused()) {
            // The open succeeded although the rate was refused, so the port must be closed before
            // giving up.
            ClosePort();
            exitStatus = Fail(kExitPort, NoRfc2217Message(port));
            return std::nullopt;
        }
        return rate;
    }
    const ScanResult scan = ScanDeviceRate(port.openPath);
    // Only a warning, unlike the refusal above: no particular rate was asked for, so the outcome
    // of the scan still decides.
    if (scan.ratesRefused)
        Warn(NoRfc2217Message(port));
    switch (scan.outcome) {
    case ScanOutcome::Connected:
        return scan.rateSetByServer ? kRateSetByServer : scan.rate;
    case ScanOutcome::Tried:
        // The caller gets no port in this case, so none may stay open.
        ClosePort();
        exitStatus = Fail(kExitNoDevice, "no device answered the probe on " + port.name + " at " +
                                             (scan.rateSetByServer ? "the rate set by the server"
                                                                   : ScanRates() + " bit/s") +
                                             NetworkNote(port));
        return std::nullopt;
    case ScanOutcome::LineLost:
        exitStatus = Fail(kExitNoReply, "the line of " + port.name +
                                            " was lost during the scan (hang-up or I/O error)");
        return std::nullopt;
    case ScanOutcome::PortError:
        break;
    }
    // Only a port error comes here, and its text is still that of the last open.
    CannotOpen(port, exitStatus);
    return std::nullopt;
}

// The descriptions are gathered before anything is printed, because the column widths depend on
// the longest entries.
int ListPorts(bool json) {
    std::vector<PortDescription> ports;
    for (const int n : ComPortsToTry())
        ports.push_back(DescribeComPort(n));
    if (json) {
        Json list = Json::array();
        // "state" is the fixed word for scripts and "reason" the sentence for people; "holder" is
        // null unless the holding program is known.
        for (const PortDescription& port : ports)
            list.push_back({{"port", port.name},
                            {"device", port.path},
                            {"target", Nullable(port.target)},
                            {"product", Nullable(port.product)},
                            {"state", StateName(port.state)},
                            {"reason", PortStateText(port)},
                            {"holder", port.holder ? Json{{"program", port.holder->name},
                                                          {"pid", port.holder->pid}}
                                                   : Json()}});
        PrintJson({{"ports", list}});
        return kExitDone;
    }
    std::size_t nameWidth = 0;
    std::size_t width = 0;
    for (const PortDescription& port : ports) {
        nameWidth = std::max(nameWidth, port.name.size());
        width = std::max(width, DeviceText(port).size());
    }
    for (const PortDescription& port : ports)
        std::printf("%-*s  %-*s  %s\n", static_cast<int>(nameWidth), port.name.c_str(),
                    static_cast<int>(width), DeviceText(port).c_str(), PortStateText(port).c_str());
    return kExitDone;
}
