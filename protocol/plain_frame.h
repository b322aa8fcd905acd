#pragma once
// The device's own frame: F0, address, total length, command, data, 8-bit sum.

#include "bytes.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr uint8_t kStartByte = 0xF0;
inline constexpr std::size_t kPlainHeaderSize = 4;
inline constexpr std::size_t kMaxPlainData = 250;
inline constexpr std::size_t kShortReplySize = 6;

inline constexpr std::array<uint8_t, 5> kProbeRequest{0xF0, 0x00, 0x05, 0x00, 0xF5};
inline constexpr std::array<uint8_t, 6> kProbeReply{0xF0, 0x00, 0x06, 0x00, 0x10, 0x06};

// Sum of the bytes modulo 256; 0 for a count of 0 or less.
uint8_t PlainFrameSum(const uint8_t* bytes, int count);

// The frame of 5 + data.size() bytes. Data beyond kMaxPlainData bytes is not sent.
Bytes BuildPlainFrame(uint8_t address, uint8_t command, std::span<const uint8_t> data = {});

// Start-byte hunt after a request: up to `tries` one-byte reads, a 1 ms pause after each that
// is not F0; on F0 one read of up to 5 more bytes. The reply (1 to 6 bytes), or empty when no
// try found F0 or the read after it failed. Bytes beyond the sixth stay queued.
Bytes ReadPlainReply(int tries);

// True when `reply` is the short reply the device gives to the plain `request`: six bytes,
// F0, the request's address, length 06, the request's command, a data byte and a right sum.
bool IsShortReplyTo(const Bytes& request, const Bytes& reply);

// What is wrong with bytes that must be one whole frame of `size` bytes with `command` (a
// configuration request or its reply): fewer bytes, another start byte, length or command, a
// wrong sum. The address byte is not judged: a unit may answer with its own ID there.
// Bytes beyond `size` are not looked at.
enum class FrameFault { None, Short, Header, Sum };
FrameFault CheckWholeFrame(std::span<const uint8_t> bytes, std::size_t size, uint8_t command);

// Probe reception, after kProbeRequest was written: 5 ms pause, one 6-byte read into a
// zeroed buffer. Identified only when the buffer is exactly kProbeReply.
enum class ProbeReply {
    Identified,
    Other, // bytes came, but not kProbeReply
    None,  // nothing came
};
ProbeReply ReceiveProbeReply();
