#pragma once
// One playback or work-control command on the open port: the request, and the reply that
// belongs to it.

#include "bytes.h"
#include "device_commands.h"

#include <string_view>

struct CommandExchange {
    Bytes request;
    Bytes reply; // empty when none came that belongs to the request
};

// Builds the request of `command`, purges (Modbus always, plain as the row says), writes it
// and receives the reply: a plain reply by the start-byte hunt of the row's tries, a Modbus
// reply only as the exact echo of the request. PortLineLost() tells a lost line afterwards.
// A segment text that CommandSegments refuses sends nothing: request and reply stay empty.
CommandExchange ExchangeCommand(CommandProtocol protocol, uint8_t address,
                                const DeviceCommand& command, std::string_view segmentText);
