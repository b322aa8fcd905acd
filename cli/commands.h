#pragma once
// The commands that talk to the device over an open port: the scan and the fifteen
// playback and work-control commands.

#include "cli/options.h"
#include "cli/output.h"
#include "cli/ports.h"

// `scan`: finds the device (only at --rate when given) and prints the port and rate.
int RunScan(const Invocation& invocation, const ChosenPort& port);

// A playback or work-control command on the port open at `rate`: the request and the reply,
// and kExitNoReply unless the reply belongs to the request. A Modbus request to address 0 is
// a broadcast, which every unit carries out and none answers: it is done once sent.
CommandResult RunDeviceCommand(const Invocation& invocation, const ChosenPort& port, int rate);

// What to try when no device or no valid reply answered, for the options that may be wrong:
// " (leave out --rate to scan; ...)", or empty. `addressed`: the request went to --address;
// `rateRight`: what came shows the rate is right (a well-formed frame, if not this reply).
std::string NoReplyAdvice(const Invocation& invocation, bool addressed, bool rateRight = false);
