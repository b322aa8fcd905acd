#pragma once
// The one serial port of the process. Only this library touches the device.

#include "reply_shape.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class LineState;
class PortBackend;

// The open port: empty, or one open and configured port of some kind (port_backend.h).
class PortHandle {
public:
    PortHandle();
    ~PortHandle();
    PortHandle(const PortHandle&) = delete;
    PortHandle& operator=(const PortHandle&) = delete;

    explicit operator bool() const { return m_backend != nullptr; }
    // The POSIX descriptor of the open port, or -1 (none open, or a platform without one).
    int Fd() const;

    std::unique_ptr<PortBackend> m_backend;
    // What the link knows about the port's line (line_state.h); there while a port is open.
    std::unique_ptr<LineState> m_line;
};

// The open port, or empty. Only OpenPort sets it; ClosePort and a failed OpenPort clear it.
extern PortHandle g_hPort;

// 1 when "\\.\COM<n>" can be opened for reading and writing now (present and not held
// by anyone, this process included), else 0. Opens a separate descriptor and closes it.
int PortExists(int n);

// Closes any open port, then opens `path` exclusively at `baud` bit/s, 8-N-1, raw.
// "\\.\COMn" is mapped to the platform's device (com_names.h); "rfc2217://HOST:PORT" and
// "tcp://HOST:PORT" connect to a serial device server (network_name.h), which holds the port
// exclusively itself; any other path is used as it is.
// 1 when open and configured; 0 otherwise, and then no port is open.
int OpenPort(const char* path, int baud);

// Discards both queues of the open port; does nothing when none is open.
void PurgePort();

// Purges, closes and clears the open port; does nothing when none is open.
void ClosePort();

// Writes n bytes and waits until they have left (the driver's output queue is empty and
// their line time at the port's rate has passed), all within n + 100 ms. The count written
// (0..n; short on time-out; n once all were queued, even if still being sent at the
// deadline), or -1 when no port is open, the line hung up or the write failed.
// First it keeps the line quiet when KeepPortQuiet asked for it. While the request leaves,
// the input is watched and each byte judged by when it was seen: no device answers before
// it has the whole request, and the line carries one byte per ten bit times, so of what is
// seen only the newest bytes the line can have carried since the request's end may be a
// reply; the rest is stale, however late the link looks. At an unknown rate (raw TCP) every
// byte may be one.
// The request's own bytes given back are its echo when no reply can be them: seen before the
// request was out, or when `shape` says no reply equals it, or once the line is known to
// echo (PortLineEchoes). Then each request's echo is waited for and taken off here, behind
// any junk, before the reply is read. Where a copy could be either, TestPortEcho finds out
// first.
// With ReplyShape::UnlikeRequest the request's own bytes read first (behind any junk) are its
// echo even when they come after it has left (an adapter holding received bytes back).
int WritePort(const uint8_t* bytes, int n, ReplyShape shape = ReplyShape::MayRepeatRequest);

// Reads up to n bytes within n + 100 ms, returning as soon as n have come. The count read
// (0..n; short on time-out), or -1 when no port is open, the line hung up or the read failed.
// An echo found among the bytes (see WritePort) is taken off, and the read goes on for the
// reply.
int ReadPort(uint8_t* buffer, int n);

// Whether the open port's line echoes is known: learned from a request's echo, from the
// first bytes after a request whose reply never repeats it, or by TestPortEcho.
bool PortEchoKnown();
// Sends the n bytes of `request` with the last one changed, which fails the check of either
// protocol so that no unit answers it, and learns from whether it comes back within its line
// time and 40 ms (behind a network, and its round trip) whether the line echoes. Before an exchange whose reply may repeat its
// request, on a line whose echo is not known. 1 when learned, -1 when the line was lost
// (or no port is open).
int TestPortEcho(const uint8_t* request, int n);

// True once the open port gave back a request's own bytes: the line echoes what is sent.
// OpenPort and ClosePort forget it, and so does a request that the line did not give back.
bool PortLineEchoes();

// After an exchange without a valid reply, its answer may still come, late, and be taken for
// the next request's. Asks that before the next write (or QuietPortLine) the line be quiet:
// nothing arrived for `window` (and the port's extra reply time), counted from now and from
// each byte seen since, what does arrive being discarded as late. OpenPort and ClosePort
// forget the request.
void KeepPortQuiet(std::chrono::milliseconds window);
// Waits now for the quiet that KeepPortQuiet asked for, if any: before a program ends, so
// that the next one does not take the late answer.
void QuietPortLine();

// True when the last failure of WritePort or ReadPort on the open port was a hang-up or an
// I/O error (an adapter pulled, the far side gone), not a time-out. OpenPort and ClosePort
// clear it.
bool PortLineLost();

// True when the line was lost because the server refused the connection it had accepted:
// another client holds its port. A raw TCP port is ready at once, so such a refusal shows in
// the first exchange; LastOpenError() is then kServerRefused, as after an open it refused.
bool PortRefusedByServer();

// Looks whether the open port's line is gone (hung up, the adapter removed) without moving a
// byte; when it is, PortLineLost() turns true as after a failed transfer. PortLineLost(), or
// false with no port open.
bool CheckPortLine();

// A pause within an exchange (after a request, between tries of a reply), watching the
// input meanwhile so that what comes is judged by when it came.
void PauseLine(std::chrono::milliseconds duration);

// Sets the open port to `baud` without closing it, where its kind allows (an RFC 2217
// server), and as an open does discards both queues and forgets KeepPortQuiet's request:
// 1 when done (or when the server did not confirm it: PortRateSetByServer then tells), 0 when the port must be opened anew for another rate (a local port, raw
// TCP), -1 when the line was lost.
int ChangePortRate(int baud);

// True when the open port's rate is the server's (raw TCP, or an rfc2217:// server that did
// not confirm a rate): no rate can be set or scanned.
bool PortRateSetByServer();
// True when the open port was named rfc2217:// and its server did not confirm the rate asked
// for (network_name.h's kNoRfc2217Text says what to do).
bool PortRatesRefused();

// The error of the last OpenPort that failed (the observer's `error`), 0 after one that
// succeeded.
int LastOpenError();

// The reason of a failed OpenPort (LastOpenError) in one line of English.
std::string PortErrorText(int error);

// True when the last OpenPort failed because its device is no serial port: a terminal or
// console of this system, or no terminal device at all (a socket, /dev/null).
bool LastOpenFoundNoSerialPort();
