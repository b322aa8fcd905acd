#pragma once
// The fifteen playback and work-control commands: one table, and how a request is made
// from a row, the protocol choice and the segment text.

#include "protocol/bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a command carries besides its code.
enum class CommandPayload {
    NoPayload,   // plain: no data; Modbus value 0
    SegmentList, // plain: ParseSegmentList; Modbus value: the first number, low 8 bits
    FirstNumber, // plain: one byte, the first number's low 8 bits; Modbus: the same
};

enum class CommandProtocol { Plain, ModbusRtu };

struct DeviceCommand {
    int controlId;
    const char* handler; // the button's handler name
    uint8_t code;        // plain command code and Modbus register number
    CommandPayload payload;
    int huntTries;   // start-byte hunt of a plain reply
    bool purgePlain; // purge before a plain write (Modbus always purges)
};

extern const std::array<DeviceCommand, 15> kDeviceCommands;

// The segment field's length limit, in characters.
inline constexpr int kMaxSegmentText = 127;
// A play frame stays within 128 bytes: 4 header bytes, the segments, the sum.
inline constexpr std::size_t kMaxSegments = 123;

// Blank-separated segment numbers, each clamped to 1..128; an empty or non-positive final
// token is dropped. At most kMaxSegments numbers; the rest of the text is ignored.
Bytes ParseSegmentList(std::string_view text);

// The request of one command row for this protocol and device address.
Bytes BuildCommandRequest(CommandProtocol protocol, uint8_t address, uint8_t code,
                          CommandPayload payload, std::string_view segmentText);

// Each byte as "%02X " (two upper-case digits and a blank).
std::string HexText(const Bytes& bytes);
