/*
 * Turns a command code and a segment text into the request bytes of either protocol.
 * CommandSegments first reduces the text to what the payload kind allows, then BuildCommandRequest
 * wraps the result in a Modbus register write or a plain frame. A refused text ends as an empty
 * request, which ExchangeCommand takes as nothing to send.
 */
#include "device_commands.h"

#include "commands.h"
#include "modbus_rtu.h"
#include "plain_frame.h"
#include "segment_list.h"

#include <algorithm>

namespace {
using enum CommandPayload;
} // namespace

// "prev" is 0x08 and "next" 0x07; three commands write without a purge in the plain
// protocol, so a stale byte can still be taken as their reply.
const std::array<DeviceCommand, 15> kDeviceCommands{{
    {"play", CMD_PLAY, SegmentList, 10, true},
    {"loop", CMD_LOOP_PLAY, FirstNumber, 1, true},
    {"stop-loop", CMD_STOP_LOOP, NoPayload, 1, false},
    {"volume-up", CMD_VOLUME_UP, NoPayload, 1, true},
    {"volume-down", CMD_VOLUME_DOWN, NoPayload, 1, true},
    {"prev", CMD_PREV, NoPayload, 1, false},
    {"next", CMD_NEXT, NoPayload, 1, true},
    {"pause", CMD_PAUSE, NoPayload, 1, true},
    {"stop", CMD_STOP, NoPayload, 1, true},
    {"rs485-on", CMD_485_ON, NoPayload, 1, true},
    {"rs485-off", CMD_485_OFF, NoPayload, 1, true},
    {"mp3-on", CMD_MP3_ON, NoPayload, 1, true},
    {"mp3-off", CMD_MP3_OFF, NoPayload, 1, false},
    {"spare1", CMD_SPARE1, NoPayload, 1, true},
    {"spare2", CMD_SPARE2, NoPayload, 1, true},
}};

// The pointer leads into the constant table, so the caller does not own it. A code without a row,
// such as CMD_READ_CONFIG, gives nullptr.
const DeviceCommand* FindDeviceCommand(uint8_t code) {
    const auto row = std::ranges::find(kDeviceCommands, code, &DeviceCommand::code);
    return row == kDeviceCommands.end() ? nullptr : &*row;
}

// An empty result means a command without payload bytes, nothing means a refused text. With
// NoPayload the text is not even looked at.
std::optional<Bytes> CommandSegments(CommandPayload payload, std::string_view segmentText) {
    if (payload == NoPayload)
        return Bytes();
    std::optional<Bytes> segments = ParseSegmentList(segmentText);
    if (payload == FirstNumber && segments) {
        // This payload needs one number, so an empty list is refused; of a longer one, say 7 and
        // 9, only the 7 stays.
        if (segments->empty())
            return std::nullopt;
        segments->resize(1);
    }
    return segments;
}

Bytes BuildCommandRequest(CommandProtocol protocol, uint8_t address, uint8_t code,
                          CommandPayload payload, std::string_view segmentText) {
    const std::optional<Bytes> segments = CommandSegments(payload, segmentText);
    if (!segments)
        return {};
    if (protocol == CommandProtocol::ModbusRtu) {
        // The register write carries a single value: segments 3, 5 and 8 send only 3 here, while
        // the plain frame below takes all three. A command without payload writes 0.
        const uint16_t value = segments->empty() ? 0 : segments->front();
        const ModbusFrame frame = BuildWriteRegisterFrame(address, code, value);
        return Bytes(frame.begin(), frame.end());
    }
    return BuildPlainFrame(address, code, *segments);
}
