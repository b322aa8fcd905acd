#include "serial_port.h"

#include "com_names.h"
#include "host.h"
#include "net_socket.h"
#include "network_port.h"
#include "port_backend.h"
#include "port_observer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

PortHandle g_hPort;

PortHandle::PortHandle() = default;
PortHandle::~PortHandle() = default;

int PortHandle::Fd() const {
    return m_backend != nullptr ? m_backend->Fd() : -1;
}

namespace {

int g_portRate = 0;     // bit/s of the open port
std::string g_portPath; // as OpenPort was given it
std::string g_portDevice;
bool g_lineLost = false; // a transfer on the open port failed: hang-up or I/O error
int g_openError = 0;
PortObserver* g_observer = nullptr;
std::optional<std::chrono::milliseconds> g_quietWindow; // KeepPortQuiet's, until done
// A line that never falls quiet (noise) is given up on after this many windows.
constexpr int kMostQuietWindows = 10;

void LineFailed() {
    const bool first = !g_lineLost;
    g_lineLost = true;
    if (first && g_observer != nullptr)
        g_observer->PortLineLost();
}

// Runs `discard` with a buffer for the observer's report when there is an observer.
template <class Discard> void ReportDiscarded(Discard discard) {
    if (g_observer == nullptr) {
        discard(nullptr);
        return;
    }
    std::vector<uint8_t> dropped;
    discard(&dropped);
    if (!dropped.empty())
        g_observer->PortPurged(dropped, {});
}

void ReportDropped(std::span<const uint8_t> dropped, std::string_view note) {
    if (g_observer != nullptr && !dropped.empty())
        g_observer->PortPurged(dropped, note);
}

// Forgets everything the link learned about the line of the port that is going.
void ForgetLine() {
    g_quietWindow.reset();
}

// KeepPortQuiet's wait: reads until a whole window passes with nothing, discarding.
void WaitForQuiet() {
    if (!g_quietWindow || !g_hPort)
        return;
    const auto window = *g_quietWindow;
    g_quietWindow.reset();
    // A read of n bytes waits n + 100 ms unless all n come.
    const int n = std::max(1, static_cast<int>(window.count()) - 100);
    std::vector<uint8_t> buffer(static_cast<std::size_t>(n));
    for (int round = 0; round < kMostQuietWindows; ++round) {
        int received = 0;
        const int count = g_hPort.m_backend->Read(buffer.data(), n, received);
        ReportDropped(std::span(buffer.data(), static_cast<std::size_t>(received)), "late");
        if (count < 0) {
            LineFailed();
            return;
        }
        if (received == 0)
            return;
    }
}

void DiscardQueues() {
    ReportDiscarded([](std::vector<uint8_t>* dropped) { g_hPort.m_backend->Purge(dropped); });
}

// Closes the open port without a purge.
void ReleasePort() {
    if (!g_hPort)
        return;
    g_hPort.m_backend.reset();
    if (g_observer != nullptr)
        g_observer->PortClosed();
}

int OpenFailed(const char* path, const std::string& device, int baud, int error) {
    g_openError = error;
    if (g_observer != nullptr)
        g_observer->PortOpenFailed(path, device, baud, error);
    return 0;
}

} // namespace

void SetPortObserver(PortObserver* observer) {
    g_observer = observer;
}

std::optional<OpenedPort> CurrentOpenPort() {
    if (!g_hPort)
        return std::nullopt;
    return OpenedPort{g_portPath, g_portDevice, g_portRate};
}

int PortExists(int n) {
    return CheckPortAccess(n) == PortAccess::Available ? 1 : 0;
}

int OpenPort(const char* path, int baud) {
    ReleasePort();
    g_lineLost = false;
    ForgetLine();
    if (path == nullptr)
        return 0;
    std::string device;
    int error = 0;
    std::unique_ptr<PortBackend> port;
    if (IsNetworkPortName(path)) {
        const NetworkNameParse name = ParseNetworkPortName(path);
        device = NetworkEndpointText(name.address);
        if (name.error == NetworkNameError::None)
            port = OpenNetworkBackend(name.address, baud, error, device);
        else
            error = kBadAddress;
    } else {
        device = ResolvePortPath(path);
        port = OpenSerialBackend(device, baud, error);
    }
    if (port == nullptr)
        return OpenFailed(path, device, baud, error);
    g_hPort.m_backend = std::move(port);
    g_openError = 0;
    g_portRate = baud;
    g_portPath = path;
    g_portDevice = std::move(device);
    if (g_observer != nullptr)
        g_observer->PortOpened(g_portPath, g_portDevice, baud);
    DiscardQueues();
    return 1;
}

void PurgePort() {
    if (g_hPort)
        DiscardQueues();
}

void ClosePort() {
    g_lineLost = false;
    ForgetLine();
    if (!g_hPort)
        return;
    DiscardQueues();
    ReleasePort();
}

bool PortLineLost() {
    return g_lineLost;
}

void PauseLine(std::chrono::milliseconds duration) {
    SleepOnLine(duration);
}

int WritePort(const uint8_t* bytes, int n) {
    if (!g_hPort || n < 0 || (bytes == nullptr && n > 0))
        return -1;
    WaitForQuiet();
    int sent = 0;
    const int written = g_hPort.m_backend->Write(bytes, n, sent);
    if (written < 0)
        LineFailed();
    if (g_observer != nullptr)
        g_observer->PortWritten(std::span(bytes, static_cast<std::size_t>(n)), sent, written < 0);
    return written;
}

int ReadPort(uint8_t* buffer, int n) {
    if (!g_hPort || n < 0 || (buffer == nullptr && n > 0))
        return -1;
    int received = 0;
    const int count = g_hPort.m_backend->Read(buffer, n, received);
    if (count < 0)
        LineFailed();
    if (g_observer != nullptr)
        g_observer->PortRead(std::span(buffer, static_cast<std::size_t>(received)), count < 0);
    return count;
}

void KeepPortQuiet(std::chrono::milliseconds window) {
    if (g_hPort)
        g_quietWindow = window;
}

void QuietPortLine() {
    WaitForQuiet();
}

int ChangePortRate(int baud) {
    if (!g_hPort)
        return 0;
    std::string note;
    const int changed = g_hPort.m_backend->ChangeRate(baud, note);
    if (changed < 0) {
        LineFailed();
        return -1;
    }
    if (changed == 0)
        return 0;
    g_portRate = baud;
    // As a reopen does: an answer at the old rate comes garbled, if at all.
    g_quietWindow.reset();
    if (g_observer != nullptr)
        g_observer->PortOpened(g_portPath, note, baud);
    DiscardQueues();
    return 1;
}

bool PortRateSetByServer() {
    return g_hPort && g_hPort.m_backend->RateSetByServer();
}

int LastOpenError() {
    return g_openError;
}

std::string PortErrorText(int error) {
    switch (error) {
    case kHostNotFound:
        return "host not found";
    case kConnectTimedOut:
        return "no connection within 2 s";
    case kBadAddress:
        return "not a network address of the form HOST:PORT";
    case kNotASerialPort:
        return "a terminal or console of this system, not a serial port";
    case kServerRefused:
        return "held by another program (the server refused the connection)";
    default:
        return SystemErrorText(error);
    }
}
