#pragma once
// Modbus RTU client side: function 0x06 Write Single Register and its echo.

#include "bytes.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr uint8_t kWriteSingleRegister = 0x06;
inline constexpr std::size_t kModbusFrameSize = 8;

using ModbusFrame = std::array<uint8_t, kModbusFrameSize>;

// One step of CRC-16/MODBUS (reflected polynomial 0xA001).
uint16_t Crc16Update(uint8_t byte, uint16_t crc);

// CRC-16/MODBUS of count bytes, starting from 0xFFFF; 0xFFFF when count is 0 or less.
// The low byte is the one sent first.
uint16_t CalcCrc16(const uint8_t* bytes, int count);

// 0 when the last two of `length` bytes, low byte first, are the CRC of the others; -1
// otherwise (also for a length below 2).
int CheckCrc16(const uint8_t* bytes, int length);

// The frame followed by its CRC, low byte first.
Bytes WithCrc16(Bytes frame);

// Slave address, 06, register (high first), value (high first), CRC (low first).
ModbusFrame BuildWriteRegisterFrame(uint8_t slave, uint16_t reg, uint16_t value);

// What is wrong with `reply` as the answer to the write request `request`: an exception
// reply (5 bytes, the function with its top bit set, a right CRC), too few bytes, a wrong
// CRC, or a right CRC on bytes that are not the request's echo.
enum class ModbusReplyFault { None, Exception, Short, BadCrc, EchoMismatch };
ModbusReplyFault CheckModbusReply(std::span<const uint8_t> reply, const Bytes& request);

// One read of up to 8 bytes after `request` was written. A write-single-register reply is
// the echo of its request: the 8 bytes when all of them came, their CRC holds and they equal
// the request; empty otherwise (a late reply to an earlier request, an exception, noise).
Bytes ReadModbusReply(const Bytes& request);
