#pragma once
// Ports for zarqctl: the listing, the port a command uses, and opening it at its rate.

#include <optional>
#include <string>

struct PortDescription;

// A port as the command line named it.
struct ChosenPort {
    std::string name;     // "COM3" or the device path, for messages and output
    std::string openPath; // what OpenPort takes: "\\.\COM3" or the device path
};

// "COM3" for a COM name in any case ("com3", "Com3"), as Windows takes them; any other
// text as it is.
std::string PortNameInAnyCase(const std::string& text);

// The port named by --port, or the only one that can be opened now. Nothing, with the usage
// error printed, when --port is empty and none or several can be opened.
std::optional<ChosenPort> ChoosePort(const std::string& requested, int& exitStatus);

// The rate ConnectPort gives for a raw TCP server's port, whose rate only the server knows.
inline constexpr int kRateSetByServer = 0;

// Opens the port at `rate`, or finds the rate by the probe scan. The rate the device is
// open at (kRateSetByServer on raw TCP), or nothing with the failure printed and its exit
// status set.
std::optional<int> ConnectPort(const ChosenPort& port, std::optional<int> rate, int& exitStatus);

// "the server at HOST:PORT does not set rates (no RFC 2217): ...", for an rfc2217:// port
// whose server did not confirm a rate.
std::string NoRfc2217Message(const ChosenPort& port);
// What a failure over a network adds: that the network may be its cause; empty for a local
// port.
std::string NetworkNote(const ChosenPort& port);

// The command `ports`: COM1-COM29 and the system's other COM ports (ComPortsToTry), each
// with its device and state, as text or JSON.
int ListPorts(bool json);

// Why a port is not offered, in one line of English: "busy: held by another program".
std::string PortStateText(const PortDescription& port);
