/*
 * Gives names to the one-byte codes that the configuration exchange and the device command table
 * put into their requests.
 */
#pragma once
// Command codes of the plain protocol; 0x04-0x12 are also the Modbus register numbers.

#include <cstdint>

inline constexpr uint8_t CMD_PROBE = 0x00;
inline constexpr uint8_t CMD_WRITE_CONFIG = 0x01;
inline constexpr uint8_t CMD_READ_CONFIG = 0x02;
// From here to CMD_SPARE2 each code has its row in kDeviceCommands, which FindDeviceCommand
// searches by code, so no two may share a value.
inline constexpr uint8_t CMD_PLAY = 0x04;
inline constexpr uint8_t CMD_VOLUME_UP = 0x05;
inline constexpr uint8_t CMD_VOLUME_DOWN = 0x06;
inline constexpr uint8_t CMD_NEXT = 0x07;
inline constexpr uint8_t CMD_PREV = 0x08;
inline constexpr uint8_t CMD_PAUSE = 0x09;
inline constexpr uint8_t CMD_STOP = 0x0A;
inline constexpr uint8_t CMD_LOOP_PLAY = 0x0B;
inline constexpr uint8_t CMD_STOP_LOOP = 0x0C;
inline constexpr uint8_t CMD_485_ON = 0x0D;
inline constexpr uint8_t CMD_485_OFF = 0x0E;
inline constexpr uint8_t CMD_MP3_ON = 0x0F;
inline constexpr uint8_t CMD_MP3_OFF = 0x10;
inline constexpr uint8_t CMD_SPARE1 = 0x11;
inline constexpr uint8_t CMD_SPARE2 = 0x12;
