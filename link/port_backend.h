#pragma once
// One kind of port behind the link's functions (serial_port.h). The link chooses a backend
// when a port opens, keeps the line-lost state and tells the observer; a backend only moves
// bytes, with the time-outs and waits of its kind of port.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The clock of the platform's transfers (a test's own on POSIX, see port_io.h).
using LineClock = std::chrono::steady_clock;

class PortBackend {
public:
    virtual ~PortBackend() = default;

    // Hands n bytes to the driver within the port's write time-out; the link then waits for
    // them to leave (OutputQueued, AwaitInput). The count written (0..n, short on time-out),
    // or -1 when the line hung up or failed; `sent` counts the bytes taken either way.
    virtual int Write(const uint8_t* bytes, int n, int& sent) = 0;
    // Bytes written that the driver has not sent yet, or -1 when it cannot tell.
    virtual int OutputQueued() { return -1; }
    // Waits until input arrives or `until` passes, and appends what has arrived: 1 when some
    // came, 0 when none, -1 when the line hung up or failed.
    virtual int AwaitInput(std::vector<uint8_t>& bytes, LineClock::time_point until) = 0;
    // Reads up to n bytes within the port's read time-out, or by `until` when that comes
    // first, returning as soon as n have come. The count read, or -1 when the line hung up or
    // failed; `received` counts the bytes taken either way.
    virtual int Read(uint8_t* buffer, int n, int& received,
                     std::optional<LineClock::time_point> until) = 0;
    // Discards both queues; when `dropped` is given, the input that was discarded goes there.
    virtual void Purge(std::vector<uint8_t>* dropped) = 0;
    // Appends to `bytes` what has arrived and waits to be read, without waiting for more.
    virtual void TakeArrived(std::vector<uint8_t>& bytes) = 0;
    // The POSIX descriptor behind the port, or -1 where there is none.
    virtual int Fd() const { return -1; }
    // True when the line is gone (hung up, the adapter removed), seen without moving a byte;
    // false where this kind of port cannot tell so.
    virtual bool LineGone() { return false; }

    // Sets another rate on the open port without closing it: 1 when done, 0 when this kind
    // of port must be opened anew for it, -1 when the line was lost on the way. `note` tells
    // how, for the traffic log.
    virtual int ChangeRate(int baud, std::string& note) {
        (void)baud;
        (void)note;
        return 0;
    }
    // True when the rate is not the port's to set (a raw TCP server keeps its own).
    virtual bool RateSetByServer() const { return false; }
    // True when the port was named as one that sets rates (RFC 2217) and its server did not
    // confirm one: the rate is then the server's (RateSetByServer).
    virtual bool RatesRefused() const { return false; }
    // True when the line was lost because a server refused the connection, made again for as
    // long as a server closing its previous client's device may refuse: another client holds it.
    virtual bool ServerRefused() const { return false; }
    // How much longer than on a local line a reply takes to come (a network's round trip).
    virtual LineClock::duration ExtraReplyTime() const { return {}; }
    // How much later than on a local line the line's echo of a request comes back, when no
    // segment is lost (a network's round trip and the server's packing).
    virtual LineClock::duration ExtraEchoTime() const { return {}; }
};

// The error of a device that is a terminal of the system itself (the controlling terminal, a
// console), which the link must not drive.
inline constexpr int kNotASerialPort = 0x10010;

// The platform's serial port at `device` (a path the platform opens), opened exclusively at
// `baud` bit/s, 8-N-1, raw. Nothing, with `error` set to the system's error code, when it
// cannot be opened or configured.
std::unique_ptr<PortBackend> OpenSerialBackend(const std::string& device, int baud, int& error);

// A pause within an exchange, and the time now, on the clock the platform's transfers use.
void SleepOnLine(std::chrono::milliseconds duration);
LineClock::time_point NowOnLine();
