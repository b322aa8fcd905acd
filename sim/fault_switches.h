#pragma once
// Misbehaviour on purpose, for tests of the tool's side.

#include "protocol/bytes.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

inline constexpr uint8_t kFillerByte = 0x55; // never the start byte F0
inline constexpr int kMaxFillerBytes = 4096; // stray or trailing bytes, at most
// A write acknowledgement as a late answer to an earlier configuration write would come.
inline constexpr std::array<uint8_t, 6> kStaleWriteAck{0xF0, 0x00, 0x06, 0x01, 0x00, 0xF7};

struct FaultSwitches {
    bool silent = false; // receives and records, never answers
    int strayBytes = 0;  // this many filler bytes before each reply
    std::chrono::milliseconds extraDelay{0};
    int truncateTo = -1;          // sends only the first K bytes of a reply; -1: all of it
    bool corruptChecksum = false; // last byte of the reply (frame sum, CRC high byte) inverted
    int trailingBytes = 0;        // this many filler bytes after each reply
    bool staleWriteAck = false;   // kStaleWriteAck after each reply
    bool zeroReply = false;       // every byte of a reply 00, as noise or a line break gives
    bool hangUp = false;          // closes the master at the next request
    int hangUpAfter = -1; // sends K bytes of the next reply, closes the master once they are read
    bool forgetWrites = false;     // acknowledges configuration writes but keeps the old block
    bool silentAfterWrite = false; // acknowledges a configuration write, then goes silent
    // Every byte the line receives goes back this long after it came, whatever the device
    // does with it: a line without echo suppression or a loopback plug. Empty: no echo.
    std::optional<std::chrono::milliseconds> echoAfter{};
    // Sent about 1 ms after each purge of the tool's input, before its request can have left:
    // a late reply that a purge cannot have removed. Empty: none.
    Bytes injectAfterPurge{};
    friend bool operator==(const FaultSwitches&, const FaultSwitches&) = default;
};

// The reply as the switches garble it: zeroed, corrupted, then truncated, then the stray
// bytes before it and the trailing bytes and the stale acknowledgement after it. Silence,
// delay and hang-ups are the sender's.
Bytes ApplyFaults(Bytes reply, const FaultSwitches& faults);
