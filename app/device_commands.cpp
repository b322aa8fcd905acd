/*
 * Turns a command code, a payload kind and the segment text into the bytes of one request, either
 * a plain frame or a Modbus write-register frame. The protocol is decided first, because the
 * Modbus request carries one value while a plain frame can hold the whole list. Numbers out of
 * range are not refused but clamped in a list and cut to their low byte elsewhere. The functions
 * share no state, so a request depends on its arguments alone.
 */
#include "app/device_commands.h"

#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "protocol/text_number.h"
#include "res/dialog_102.h"

#include <algorithm>
#include <cstdio>

namespace {
using enum CommandPayload;

constexpr int kFirstSegment = 1;
constexpr int kLastSegment = 128;

uint8_t SegmentByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, kFirstSegment, kLastSegment));
}

// The first number of the text; out of range values keep only their low 8 bits.
uint8_t FirstNumberByte(std::string_view text) {
    // No clamping here: 300 (0x12C) becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(TextToInt(text) & 0xFF);
}

} // namespace

// "上一曲" is 0x08 and "下一曲" 0x07; three commands write without a purge in the plain
// protocol, so a stale byte can still be taken as their reply.
const std::array<DeviceCommand, 15> kDeviceCommands{{
    {IDC_PLAY, "OnPlay", CMD_PLAY, SegmentList, 10, true},
    {IDC_LOOP_PLAY, "OnLoopPlay", CMD_LOOP_PLAY, FirstNumber, 1, true},
    {IDC_STOP_LOOP, "OnStopLoop", CMD_STOP_LOOP, NoPayload, 1, false},
    {IDC_VOLUME_UP, "OnVolumeUp", CMD_VOLUME_UP, NoPayload, 1, true},
    {IDC_VOLUME_DOWN, "OnVolumeDown", CMD_VOLUME_DOWN, NoPayload, 1, true},
    {IDC_PREV, "OnPrevSegment", CMD_PREV, NoPayload, 1, false},
    {IDC_NEXT, "OnNextSegment", CMD_NEXT, NoPayload, 1, true},
    {IDC_PAUSE, "OnPause", CMD_PAUSE, NoPayload, 1, true},
    {IDC_STOP, "OnStop", CMD_STOP, NoPayload, 1, true},
    {IDC_485_ON, "On485On", CMD_485_ON, NoPayload, 1, true},
    {IDC_485_OFF, "On485Off", CMD_485_OFF, NoPayload, 1, true},
    {IDC_MP3_ON, "OnMp3On", CMD_MP3_ON, NoPayload, 1, true},
    {IDC_MP3_OFF, "OnMp3Off", CMD_MP3_OFF, NoPayload, 1, false},
    {IDC_SPARE1, "OnSpare1", CMD_SPARE1, NoPayload, 1, true},
    {IDC_SPARE2, "OnSpare2", CMD_SPARE2, NoPayload, 1, true},
}};

Bytes ParseSegmentList(std::string_view text) {
    Bytes segments;
    // Only the blank separates: an empty token between blanks counts as segment 1.
    std::size_t blank;
    while ((blank = text.find(' ')) != std::string_view::npos) {
        // Tested before the push, so that a full list ends the parse and the play frame keeps its
        // length limit.
        if (segments.size() == kMaxSegments)
            return segments;
        segments.push_back(SegmentByte(TextToInt(text.substr(0, blank))));
        text.remove_prefix(blank + 1);
    }
    const int last = TextToInt(text);
    // The last token is tested before it is clamped, or empty text would yield segment 1. "3  200
    // " gives 3, 1 and 128 and nothing for its empty end; a 0 counts as 1 before a blank but is
    // dropped at the end.
    if (last >= kFirstSegment && segments.size() < kMaxSegments)
        segments.push_back(SegmentByte(last));
    return segments;
}

Bytes BuildCommandRequest(CommandProtocol protocol, uint8_t address, uint8_t code,
                          CommandPayload payload, std::string_view segmentText) {
    if (protocol == CommandProtocol::ModbusRtu) {
        // Even a segment list sends just its first number, unclamped: "200 5" writes 200 here, but
        // 128 and 5 in a plain frame.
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
        // A named local, because the span only points at the byte, which must live until the frame
        // is built.
        const uint8_t number = FirstNumberByte(segmentText);
        return BuildPlainFrame(address, code, std::span(&number, 1));
    }
    }
    return {};
}

std::string HexText(const Bytes& bytes) {
    std::string text;
    // Two digits, the blank and the terminating null fill it exactly.
    char digits[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}
