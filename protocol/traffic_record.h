#pragma once
// One step of the serial line as the traffic log keeps it.

#include "bytes.h"

#include <chrono>
#include <string>

enum class TrafficKind {
    Open,   // the port was opened at a rate (or the open failed: see the note)
    Close,  // the port was closed
    Tx,     // a request went out
    Rx,     // a reply came in, or none did
    Purge,  // bytes waiting in the input queue were discarded
    HangUp, // the line was lost: the far side hung up or the device failed
};

struct TrafficRecord {
    // TX: when the request had left the port; RX: when the reply was complete, or when the
    // tool stopped waiting for it; others: when it happened.
    std::chrono::system_clock::time_point time;
    std::string port;   // "COM3", or the path the port was opened by
    std::string device; // the Linux device behind it, such as "/dev/ttyUSB0"
    int rate = 0;       // bit/s
    TrafficKind kind = TrafficKind::Tx;
    Bytes bytes;      // the bytes sent, received or discarded
    std::string note; // what the record adds, such as "12 ms" or "bad CRC"; may be empty
};
