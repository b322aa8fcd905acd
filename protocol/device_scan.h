#pragma once
// Finding the device's rate: the port is opened at each rate of a fixed order and the device
// is asked to identify itself.

#include <array>
#include <string>

inline constexpr std::array kScanRates{9600, 4800, 14400, 19200, 38400, 57600, 115200};
// Where the port is left open when no rate answered, so commands can still be tried.
inline constexpr int kFallbackRate = 9600;

// Writes the probe on the open port (the open has just purged it) and tests the reply.
// 1 when the device answered exactly, else 0.
int ProbeDevice();

enum class ScanOutcome {
    Connected, // the device answered at `rate`; the port is open at it
    Tried,     // no rate answered; the port is open at kFallbackRate (or the server's rate)
    PortError, // the port could not be opened even at kFallbackRate, or its server refused
               // the connection (LastOpenError tells); no port is open
    LineLost,  // the line hung up or failed during a probe; no port is open
};

struct ScanResult {
    ScanOutcome outcome;
    int rate; // the rate the port is open at, 0 after a port error or when the server sets it
    // A raw TCP server's port: the rate is the server's, probed once and not scanned.
    bool rateSetByServer = false;
    // An rfc2217:// server that did not confirm a rate: it is treated as raw TCP from then
    // on (network_name.h's kNoRfc2217Text is to be said once).
    bool ratesRefused = false;
};

// Opens `path` (as OpenPort takes it) at each rate of kScanRates until the probe is answered;
// a port that can change its rate while open (RFC 2217) stays open and changes it.
// A line lost during a probe ends the scan at once: trying further rates on a pulled adapter
// would only end in a port error that hides what happened.
ScanResult ScanDeviceRate(const std::string& path);
