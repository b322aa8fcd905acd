#include "device_commands.h"

#include "commands.h"
#include "modbus_rtu.h"
#include "plain_frame.h"
#include "segment_list.h"
#include "text_number.h"

#include <algorithm>

namespace {
using enum CommandPayload;

// The first number of the text; out of range values keep only their low 8 bits.
uint8_t FirstNumberByte(std::string_view text) {
    return static_cast<uint8_t>(TextToInt(text) & 0xFF);
}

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

const DeviceCommand* FindDeviceCommand(uint8_t code) {
    const auto row = std::ranges::find(kDeviceCommands, code, &DeviceCommand::code);
    return row == kDeviceCommands.end() ? nullptr : &*row;
}

Bytes BuildCommandRequest(CommandProtocol protocol, uint8_t address, uint8_t code,
                          CommandPayload payload, std::string_view segmentText) {
    if (protocol == CommandProtocol::ModbusRtu) {
        const uint16_t value = payload == NoPayload ? 0 : FirstNumberByte(segmentText);
        const ModbusFrame frame = BuildWriteRegisterFrame(address, code, value);
        return Bytes(frame.begin(), frame.end());
    }
    switch (payload) {
    case NoPayload:
        return BuildPlainFrame(address, code);
    case SegmentList:
        return BuildPlainFrame(address, code, ParseSegmentList(segmentText));
    case FirstNumber: {
        const uint8_t number = FirstNumberByte(segmentText);
        return BuildPlainFrame(address, code, std::span(&number, 1));
    }
    }
    return {};
}
