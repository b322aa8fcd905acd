#pragma once
// Serial ports that arrive and leave while a program runs: USB adapters plugged in and
// pulled out and, with ORVANTIS_PORT_DIR, COM names linked into and removed from that
// folder. The system's notices (udev and inotify on Linux, device notifications on Windows)
// only say that something may have changed; the watcher then lists the COM names present
// and compares them with those it saw before, so what it reports is always the listing's
// truth, whatever the notices were.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A COM name whose device is there now, free or not (this says nothing of whether it can
// be opened: PortExists and DescribeComPort tell that).
struct PresentPort {
    int number = 0;   // n of COMn
    std::string name; // "COM3"
    // Who the adapter is: "usb:0403:6001:A50285BI" (vendor, product and serial number, lower
    // case hexadecimal ids) where the USB device has a serial number, else the device path
    // the name leads to: "/dev/ttyUSB0", the link's target in ORVANTIS_PORT_DIR
    // ("/dev/serial/by-id/…", "/dev/pts/7"), "\\.\COM3" on Windows. The same adapter plugged
    // in again has the same identity, under whatever name it comes back.
    std::string adapter;

    bool operator==(const PresentPort&) const = default;
};

// The COM names present now, in number order.
std::vector<PresentPort> ListPresentPorts();

// The identity (as in PresentPort) of the adapter behind the port name `name` ("COM3", or
// "\\.\COM3") now; empty when it is not present or names no COM port.
std::string PortAdapter(std::string_view name);

struct PortEvent {
    enum class Kind { Appeared, Gone };
    Kind kind = Kind::Appeared;
    PresentPort port;

    bool operator==(const PortEvent&) const = default;
};

// What changed from `before` to `after` (both in number order): first the names gone, then
// those that appeared. A name whose adapter changed went and came back.
std::vector<PortEvent> ComparePorts(const std::vector<PresentPort>& before,
                                    const std::vector<PresentPort>& after);

class PortNoticeSource;

// Watches from its making until its end. Use it on one thread: on Windows the one whose
// message loop runs (its notices are window messages).
class PortWatcher {
public:
    PortWatcher();
    ~PortWatcher();
    PortWatcher(const PortWatcher&) = delete;
    PortWatcher& operator=(const PortWatcher&) = delete;

    // A descriptor that turns readable when the system told of a change (Linux): then call
    // TakeEvents. -1 where notices come as calls of the notify function instead (Windows).
    int Handle() const;
    // Called (on Windows, from the thread's message loop) when the system told of a change:
    // then call TakeEvents. Never called from inside TakeEvents.
    void SetNotify(std::function<void()> notify);
    // How often TakeEvents should also be called without a notice, because the system may
    // not tell of every change (Windows drivers without the COM port interface, Wine; an
    // ORVANTIS_PORT_DIR folder that is not there yet; a monitor or watch the system refused);
    // zero when the notices are enough. It may change with each TakeEvents.
    std::chrono::milliseconds PollInterval() const;

    // What changed since the last call, or since the watcher was made: reads the system's
    // notices and lists the ports again.
    std::vector<PortEvent> TakeEvents();
    // The ports present as last listed.
    const std::vector<PresentPort>& Ports() const { return m_ports; }

private:
    std::unique_ptr<PortNoticeSource> m_source;
    std::vector<PresentPort> m_ports;
};
