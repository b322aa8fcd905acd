#pragma once
// Watching the bytes cross the open port, for a traffic log. While no observer is set the
// link reports nothing and does nothing extra for one: no queue query, copy or clock read
// beyond its own.
// Every call comes on the thread that uses the port, right after the step it reports.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class PortObserver {
public:
    virtual ~PortObserver() = default;

    // OpenPort at `rate`: `path` as the caller gave it, `device` the path it was opened as.
    virtual void PortOpened(std::string_view path, std::string_view device, int rate) = 0;
    // OpenPort failed; `error` is the errno of the step that refused.
    virtual void PortOpenFailed(std::string_view path, std::string_view device, int rate,
                                int error) = 0;
    // The open port was closed: by ClosePort, or by OpenPort before it opens another.
    virtual void PortClosed() = 0;
    // One WritePort: the `request` it was given, of which the first `sent` bytes went to the
    // driver; `failed` when it returned -1.
    virtual void PortWritten(std::span<const uint8_t> request, int sent, bool failed) = 0;
    // The frame a WritePort sent first to learn whether the line echoes (the request with its
    // last byte changed, which no unit answers), of which `sent` bytes went to the driver, and
    // whether it came back.
    virtual void PortEchoTested(std::span<const uint8_t> frame, int sent, bool echoes) = 0;
    // One ReadPort: the bytes it took from the driver (even when it then failed).
    virtual void PortRead(std::span<const uint8_t> received, bool failed) = 0;
    // The bytes waiting in the input queue that a purge (or the open) is about to discard;
    // `note` says why when they were not simply waiting before a request: "late" (come while
    // the line was kept quiet after an exchange without a valid reply), "stale" (there by the
    // time a request left, so no answer to it), "echo" (the request's own bytes given back
    // by the line; the first one's note also says that the line echoes).
    virtual void PortPurged(std::span<const uint8_t> dropped, std::string_view note) = 0;
    // The failure that made PortLineLost() true; the transfer it ended is reported next.
    virtual void PortLineLost() = 0;
};

// Installs `observer` (not owned; nullptr for none) for every later call of the link.
void SetPortObserver(PortObserver* observer);

// The port open now, as PortOpened told it, for an observer set while a port is open;
// nothing when none is open.
struct OpenedPort {
    std::string path;
    std::string device;
    int rate = 0;
};
std::optional<OpenedPort> CurrentOpenPort();
