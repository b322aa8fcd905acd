#pragma once
// The commands that talk to the device over an open port: the scan and the fifteen
// playback and work-control commands.

#include "cli/options.h"
#include "cli/ports.h"

// `scan`: finds the device (only at --rate when given) and prints the port and rate.
int RunScan(const Invocation& invocation, const ChosenPort& port);

// A playback or work-control command on the port open at `rate`: prints the request and the
// reply, and fails with kExitNoReply unless the reply belongs to the request.
int RunDeviceCommand(const Invocation& invocation, const ChosenPort& port, int rate);
