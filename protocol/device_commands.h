#pragma once
// The fifteen playback and work-control commands: one table, and how a request is made
// from a row, the protocol choice and the segment text.

#include "bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// What a command carries besides its code.
enum class CommandPayload {
    NoPayload,   // plain: no data; Modbus value 0
    SegmentList, // plain: the segment list, may be empty; Modbus value: the first, or 0
    FirstNumber, // plain: one byte, the first segment; Modbus: the same; needs one
};

enum class CommandProtocol { Plain, ModbusRtu };

struct DeviceCommand {
    const char* name = ""; // on the command line: "play", "stop-loop", ...
    uint8_t code;          // plain command code and Modbus register number
    CommandPayload payload;
    int huntTries;   // start-byte hunt of a plain reply
    bool purgePlain; // purge before a plain write (Modbus always purges)
};

extern const std::array<DeviceCommand, 15> kDeviceCommands;

// The row of a command code, or nullptr.
const DeviceCommand* FindDeviceCommand(uint8_t code);

// The segments a command with `payload` takes from the segment text (ParseSegmentList): the
// list, the first of them alone, or none at all whatever the text says; nothing when the text
// is no segment list or, for FirstNumber, holds no number.
std::optional<Bytes> CommandSegments(CommandPayload payload, std::string_view segmentText);

// The request of one command for this protocol and device address; empty when
// CommandSegments refuses the text.
Bytes BuildCommandRequest(CommandProtocol protocol, uint8_t address, uint8_t code,
                          CommandPayload payload, std::string_view segmentText);
