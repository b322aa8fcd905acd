#pragma once
// Which exchanges can take longer than a window should stand still for (a few hundred
// milliseconds); a window waits for those with its event loop running. The connection scan
// always can: seven rates, each with its reply window.

#include "device_commands.h"

// True when the open port is on a serial device server: every reply window widens by the
// network's round trip.
bool OpenPortIsNetwork();

// A command on the open port: any on a network port, and a plain command whose start-byte
// hunt has more than one try ("放音": ten reply windows when nothing comes).
bool CommandMayTakeLong(CommandProtocol protocol, const DeviceCommand& command);
