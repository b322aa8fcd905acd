#pragma once
// The device's reply to one request frame, decided from its stored and active state.

#include "protocol/bytes.h"
#include "protocol/config_block.h"
#include "sim/playback.h"

#include <cstdint>
#include <span>
#include <string>

struct DeviceState {
    ConfigBlock stored;
    int activeRate = 9600;
    uint8_t activeId = 1;
    PlaybackState playback;
};

struct DeviceAnswer {
    Bytes reply;     // empty: the device stays silent
    std::string log; // what the device made of the request
};

// Plain frames first (F0, a length byte equal to the size, a right sum), then Modbus RTU.
DeviceAnswer AnswerRequest(DeviceState& state, std::span<const uint8_t> request);

// The length of the whole request at the start of the bytes by its own framing (a plain
// frame with its length byte and sum, or an 8-byte Modbus request with a right CRC); 0 when
// they do not start with one. A device's parser need not wait for the line to fall silent.
std::size_t WholeRequestLength(std::span<const uint8_t> bytes);

// What a UART at another rate makes of the request: scrambled bytes, never a start byte.
Bytes GarbleAtWrongRate(std::span<const uint8_t> request);

// The unified block a device ships with: `rate` (its baud code, 0 when not in the table),
// `deviceId`, mode 0, queue play, all switches off.
ConfigBlock FactoryBlock(int rate, uint8_t deviceId);

// The rate and ID a power cycle makes active, and the playback a power-up starts with.
void PowerUp(DeviceState& state);
