/*
 * Plays the device's side of the line: takes one request, updates DeviceState and returns the
 * reply bytes with a log text. AnswerRequest sorts a request by its framing; plain frames then
 * split into configuration at address 0 and playback at the active ID, while Modbus frames are
 * answered for the active ID and carried out without a reply for a broadcast. A configuration
 * write reaches only the stored block; the active rate and ID change when PowerUp copies them.
 * WholeRequestLength applies the same framing checks to find where a request ends in a run of
 * bytes.
 */
#include "device_answer.h"

#include "protocol/commands.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint8_t kAcknowledge = 0x00; // data byte of a short reply
constexpr uint8_t kPlainConfigAddress = 0;
constexpr uint16_t kMaxRegisterValue = 0xFF;
constexpr uint8_t kModbusBroadcast = 0;

enum ExceptionCode : uint8_t {
    kIllegalFunction = 0x01,
    kIllegalDataAddress = 0x02,
    kIllegalDataValue = 0x03,
};

// A code outside the table is taken as its first rate, as the settings lists show it.
int RateOfCode(uint8_t baudCode) {
    return kBaudTable[static_cast<std::size_t>(BaudIndexFromCode(baudCode))].rate;
}

// The size test comes first because the later ones index into the frame. The length byte counts
// the whole frame: F0 00 06 01 00 F7 has 6 bytes, a 6 at index 2, and F7 as the sum of the five
// bytes before it.
bool IsPlainFrame(std::span<const uint8_t> frame) {
    return frame.size() >= kPlainHeaderSize + 1 && frame[0] == kStartByte &&
           frame[2] == frame.size() &&
           frame.back() == PlainFrameSum(frame.data(), static_cast<int>(frame.size() - 1));
}

DeviceAnswer Silence(std::string why) {
    return {{}, std::move(why)};
}

DeviceAnswer WriteConfigAnswer(DeviceState& state, std::span<const uint8_t> data) {
    if (data.size() != kConfigBlockSize)
        return Silence("configuration write of " + std::to_string(data.size()) + " bytes: ignored");
    ConfigBlock block;
    std::ranges::copy(data, block.bytes.begin());
    // An acknowledgement with a right frame sum would tell the tool the block was stored.
    if (!ConfigBlockValid(block))
        return Silence("configuration write with a wrong block sum: not stored");
    state.stored = block;
    return {BuildPlainFrame(kPlainConfigAddress, CMD_WRITE_CONFIG, std::array{kAcknowledge}),
            "configuration stored (" + std::to_string(RateOfCode(block.bytes[kBaudCode])) +
                " bit/s, ID " + std::to_string(block.bytes[kDeviceId]) +
                ", active after a power cycle)"};
}

DeviceAnswer ConfigAnswer(DeviceState& state, uint8_t command, std::span<const uint8_t> data) {
    switch (command) {
    case CMD_PROBE:
        return {Bytes(kProbeReply.begin(), kProbeReply.end()), "probe: identified"};
    case CMD_READ_CONFIG:
        return {BuildPlainFrame(kPlainConfigAddress, CMD_READ_CONFIG, state.stored.bytes),
                "configuration read"};
    case CMD_WRITE_CONFIG:
        return WriteConfigAnswer(state, data);
    default:
        return Silence("unknown command at address 0: ignored");
    }
}

bool IsConfigCommand(uint8_t command) {
    return command == CMD_PROBE || command == CMD_READ_CONFIG || command == CMD_WRITE_CONFIG;
}

DeviceAnswer PlainAnswer(DeviceState& state, std::span<const uint8_t> frame) {
    const uint8_t address = frame[1];
    const uint8_t command = frame[3];
    // Five bytes are not data: start, address, length, command and the closing sum. A frame of 6
    // bytes leaves 1.
    const std::span<const uint8_t> data = frame.subspan(kPlainHeaderSize, frame.size() - 5);
    // Configuration is answered whatever the active ID is; any other command at address 0 goes on
    // to the ID comparison.
    if (address == kPlainConfigAddress && IsConfigCommand(command))
        return ConfigAnswer(state, command, data);
    if (address != state.activeId)
        return Silence("plain frame for address " + std::to_string(address) + ": ignored");
    const std::optional<std::string> done = ApplyPlayback(state.playback, command, data);
    if (!done)
        return Silence("unknown plain command: ignored");
    return {BuildPlainFrame(address, command, std::array{kAcknowledge}), *done};
}

DeviceAnswer ModbusException(std::span<const uint8_t> frame, uint8_t code, std::string why) {
    // The function code goes back with its top bit set: 0x03 is answered as 0x83 with code 1.
    return {WithCrc16({frame[0], static_cast<uint8_t>(frame[1] | 0x80), code}),
            std::move(why) + ": exception " + std::to_string(code)};
}

// The order of the checks matters: the caller guarantees only 4 bytes, so the function is judged
// first, and the exact size before bytes 2 to 5 are read.
DeviceAnswer UnitAnswer(DeviceState& state, std::span<const uint8_t> frame) {
    if (frame[1] != kWriteSingleRegister)
        return ModbusException(frame, kIllegalFunction,
                               "Modbus function " + std::to_string(frame[1]));
    if (frame.size() != kModbusFrameSize)
        return ModbusException(frame, kIllegalDataValue, "Modbus write of the wrong size");
    // High byte first: 00 04 00 05 is register 4, value 5.
    const uint16_t reg = static_cast<uint16_t>(frame[2] << 8 | frame[3]);
    const uint16_t value = static_cast<uint16_t>(frame[4] << 8 | frame[5]);
    // The registers are the player's command codes, 0x0004-0x0012.
    if (frame[2] != 0 || !IsPlaybackCommand(frame[3]))
        return ModbusException(frame, kIllegalDataAddress,
                               "Modbus register " + std::to_string(reg));
    if (value > kMaxRegisterValue)
        return ModbusException(frame, kIllegalDataValue, "Modbus value " + std::to_string(value));
    const uint8_t data = static_cast<uint8_t>(value);
    const std::optional<std::string> done =
        ApplyPlayback(state.playback, frame[3], std::span(&data, 1));
    // A successful single-register write is answered with the request itself, CRC included.
    return {Bytes(frame.begin(), frame.end()), done.value_or("")};
}

DeviceAnswer ModbusAnswer(DeviceState& state, std::span<const uint8_t> frame) {
    // Four bytes are the least: address, function and a two-byte CRC. A CRC taken over an intact
    // frame together with its own CRC comes out as 0.
    if (frame.size() < 4 || CheckCrc16(frame.data(), static_cast<int>(frame.size())) != 0)
        return Silence("no plain frame and no Modbus CRC: ignored");
    const bool broadcast = frame[0] == kModbusBroadcast;
    if (frame[0] != state.activeId && !broadcast)
        return Silence("Modbus frame for address " + std::to_string(frame[0]) + ": ignored");
    // Run for a broadcast too; only the log text of its answer is used then.
    DeviceAnswer answer = UnitAnswer(state, frame);
    // Every unit carries a broadcast out, and none answers it: the replies would collide.
    if (broadcast)
        return Silence("broadcast: " + answer.log + ", no reply");
    return answer;
}

} // namespace

DeviceAnswer AnswerRequest(DeviceState& state, std::span<const uint8_t> request) {
    if (IsPlainFrame(request))
        return PlainAnswer(state, request);
    return ModbusAnswer(state, request);
}

std::size_t WholeRequestLength(std::span<const uint8_t> bytes) {
    // The length byte is compared with the size before first() cuts there; a plain frame still
    // arriving fails that test and is not reported yet.
    if (bytes.size() > 2 && bytes[0] == kStartByte && bytes[2] <= bytes.size() &&
        IsPlainFrame(bytes.first(bytes[2])))
        return bytes[2];
    if (bytes.size() >= kModbusFrameSize &&
        CheckCrc16(bytes.data(), static_cast<int>(kModbusFrameSize)) == 0)
        return kModbusFrameSize;
    return 0;
}

Bytes GarbleAtWrongRate(std::span<const uint8_t> request) {
    Bytes garbled;
    garbled.reserve(request.size());
    for (const uint8_t byte : request) {
        // F0 rotates to 87 and becomes DD. 55 is the one byte that would come out as F0, and it is
        // inverted to 0F.
        const uint8_t scrambled = static_cast<uint8_t>(std::rotl(byte, 3) ^ 0x5A);
        garbled.push_back(scrambled == kStartByte ? static_cast<uint8_t>(~scrambled) : scrambled);
    }
    return garbled;
}

ConfigBlock FactoryBlock(int rate, uint8_t deviceId) {
    const auto entry = std::ranges::find(kBaudTable, rate, &BaudEntry::rate);
    UnifiedSettings settings;
    settings.baudCode = entry == kBaudTable.end() ? 0 : entry->code;
    settings.deviceId = deviceId;
    return EncodeUnifiedBlock(settings);
}

void PowerUp(DeviceState& state) {
    state.activeRate = RateOfCode(state.stored.bytes[kBaudCode]);
    state.activeId = state.stored.bytes[kDeviceId];
    // Reset before the two flags are copied, or they would be lost.
    state.playback = PlaybackState{};
    state.playback.rs485 = state.stored.bytes[kRs485Flag] != 0;
    state.playback.mp3 = state.stored.bytes[kMp3Flag] != 0;
}
