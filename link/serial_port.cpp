#include "serial_port.h"

#include "com_names.h"
#include "host.h"
#include "line_drain.h"
#include "net_socket.h"
#include "network_port.h"
#include "port_backend.h"
#include "port_observer.h"
#include "request_echo.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

PortHandle g_hPort;

PortHandle::PortHandle() = default;
PortHandle::~PortHandle() = default;

int PortHandle::Fd() const {
    return m_backend != nullptr ? m_backend->Fd() : -1;
}

namespace {

using Clock = LineClock;

int g_portRate = 0;     // bit/s of the open port
std::string g_portPath; // as OpenPort was given it
std::string g_portDevice;
bool g_lineLost = false; // a transfer on the open port failed: hang-up or I/O error
int g_openError = 0;
PortObserver* g_observer = nullptr;
std::optional<std::chrono::milliseconds> g_quietWindow; // KeepPortQuiet's, until done
// A line that never falls quiet (noise) is given up on after this many windows.
constexpr int kMostQuietWindows = 10;
// A transfer of n bytes ends within n + this many milliseconds.
constexpr int kTransferAllowanceMs = 100;
bool g_lineEchoes = false;     // the open port's line gives back what is sent
std::vector<uint8_t> g_unread; // taken while telling an echo apart: what the next reads get first
// The request just written when its reply never repeats it: its own bytes read first are its
// echo, come late. Empty once the first bytes read told.
std::vector<uint8_t> g_echoWatch;

void LineFailed() {
    const bool first = !g_lineLost;
    g_lineLost = true;
    if (first && g_observer != nullptr)
        g_observer->PortLineLost();
}

void ReportDropped(std::span<const uint8_t> dropped, std::string_view note) {
    if (g_observer != nullptr && !dropped.empty())
        g_observer->PortPurged(dropped, note);
}

// Forgets everything the link learned about the line of the port that is going.
void ForgetLine() {
    g_quietWindow.reset();
    g_lineEchoes = false;
    g_unread.clear();
    g_echoWatch.clear();
}

// KeepPortQuiet's wait: reads until a whole window passes with nothing, discarding.
void WaitForQuiet() {
    if (!g_quietWindow || !g_hPort)
        return;
    const auto window = *g_quietWindow;
    g_quietWindow.reset();
    ReportDropped(std::exchange(g_unread, {}), "late");
    // A read of n bytes waits n + 100 ms unless all n come.
    const int n = std::max(1, static_cast<int>(window.count()) - kTransferAllowanceMs);
    std::vector<uint8_t> buffer(static_cast<std::size_t>(n));
    for (int round = 0; round < kMostQuietWindows; ++round) {
        int received = 0;
        const int count = g_hPort.m_backend->Read(buffer.data(), n, received, std::nullopt);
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
    std::vector<uint8_t> dropped = std::exchange(g_unread, {});
    g_echoWatch.clear();
    g_hPort.m_backend->Purge(g_observer != nullptr ? &dropped : nullptr);
    ReportDropped(dropped, {});
}

void PutBack(std::span<const uint8_t> bytes) {
    g_unread.insert(g_unread.begin(), bytes.begin(), bytes.end());
}

// Reads into `buffer` what was put back, then from the driver until n bytes, its time-out or
// `until` (a window already running, such as an echo's); `got` counts them. The count, or -1
// when the line failed.
int ReadInto(uint8_t* buffer, int n, int& got, std::optional<Clock::time_point> until) {
    got = std::min(n, static_cast<int>(g_unread.size()));
    std::copy_n(g_unread.begin(), got, buffer);
    g_unread.erase(g_unread.begin(), g_unread.begin() + got);
    if (got == n)
        return n;
    int received = 0;
    const int count = g_hPort.m_backend->Read(buffer + got, n - got, received, until);
    got += received;
    if (count < 0) {
        LineFailed();
        return -1;
    }
    return got;
}

// Reads on until `deadline` from byte `from` of `request`'s echo for as long as the bytes are
// the request's, appending them to `echo`; a byte that is not stays to be read. True when it
// came whole.
bool ReadEchoRest(std::span<const uint8_t> request, std::size_t from, std::vector<uint8_t>& echo,
                  Clock::time_point deadline) {
    for (std::size_t i = from; i < request.size(); ++i) {
        uint8_t byte = 0;
        int got = 0;
        if (ReadInto(&byte, 1, got, deadline) != 1)
            return false;
        if (byte != request[i]) {
            PutBack(std::span(&byte, 1));
            return false;
        }
        echo.push_back(byte);
    }
    return true;
}

void TakeOffEcho(std::span<const uint8_t> echo) {
    const bool first = !g_lineEchoes;
    g_lineEchoes = true;
    ReportDropped(echo, first ? "echo: the line gives back what is sent" : "echo");
}

// Sorts out what had arrived by the time `request` left (`early`; WritePort), of which only
// the newest `replyRoom` bytes can be a reply's. The rest of an echo is waited for until
// `deadline`, the write's own.
void SetAsideEarlyInput(std::span<const uint8_t> request, const std::vector<uint8_t>& early,
                        std::size_t replyRoom, ReplyShape shape, Clock::time_point deadline) {
    const bool mayBeEchoStart = g_lineEchoes || shape == ReplyShape::UnlikeRequest;
    const EarlyInput split = SplitEarlyInput(early, request, mayBeEchoStart);
    const std::span<const uint8_t> all(early);
    const auto ahead = all.first(split.ahead);
    const auto echo = all.subspan(split.ahead, split.echo);
    const auto after = all.subspan(split.ahead + split.echo);
    const std::size_t replyFrom = early.size() - std::min(early.size(), replyRoom);
    std::vector<uint8_t> keep; // to be read, first of all
    // The part of `bytes` (a run of `early`) that cannot be a reply's is stale.
    const auto setAside = [&](std::span<const uint8_t> bytes) {
        const std::size_t from = static_cast<std::size_t>(bytes.data() - all.data());
        const std::size_t cut = std::clamp(replyFrom, from, from + bytes.size()) - from;
        ReportDropped(bytes.first(cut), "stale");
        keep.insert(keep.end(), bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
    };
    // Bytes ahead of an echo came before the request was even out.
    if (echo.empty())
        setAside(ahead);
    else
        ReportDropped(ahead, "stale");
    if (echo.size() == request.size()) {
        TakeOffEcho(echo);
        setAside(after);
    } else if (!echo.empty() || g_lineEchoes) {
        std::vector<uint8_t> whole(echo.begin(), echo.end());
        if (ReadEchoRest(request, echo.size(), whole, deadline)) {
            TakeOffEcho(whole);
        } else {
            // Not its echo after all: what came since the check may be the reply.
            PutBack(std::span(whole).subspan(echo.size()));
            setAside(echo);
        }
    }
    PutBack(keep);
    if (!g_lineEchoes && shape == ReplyShape::UnlikeRequest)
        g_echoWatch.assign(request.begin(), request.end());
}

// The first bytes read after a request whose reply never repeats it: when they are the
// request, they are its late echo, taken off, and the read goes on for the reply until
// `deadline`, the end of the read's own window.
int TakeOffLateEcho(uint8_t* buffer, int n, int& got, Clock::time_point deadline) {
    const std::vector<uint8_t> request = std::exchange(g_echoWatch, {});
    const std::size_t k = std::min(static_cast<std::size_t>(got), request.size());
    if (!std::equal(buffer, buffer + k, request.begin()))
        return got;
    std::vector<uint8_t> echo(buffer, buffer + k);
    if (k < request.size() && !ReadEchoRest(request, k, echo, deadline)) {
        PutBack(std::span(echo).subspan(k));
        return got;
    }
    TakeOffEcho(echo);
    const int after = got - static_cast<int>(k);
    std::memmove(buffer, buffer + k, static_cast<std::size_t>(after));
    int more = 0;
    const int count = ReadInto(buffer + after, n - after, more, deadline);
    got = after + more;
    return count < 0 ? -1 : got;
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
    if (g_hPort)
        DiscardQueues();
    ForgetLine();
    ReleasePort();
}

bool PortLineLost() {
    return g_lineLost;
}

void PauseLine(std::chrono::milliseconds duration) {
    SleepOnLine(duration);
}

int WritePort(const uint8_t* bytes, int n, ReplyShape shape) {
    if (!g_hPort || n < 0 || (bytes == nullptr && n > 0))
        return -1;
    WaitForQuiet();
    g_echoWatch.clear();
    const Clock::time_point start = NowOnLine();
    int sent = 0;
    const int written = g_hPort.m_backend->Write(bytes, n, sent);
    if (written < 0)
        LineFailed();
    const bool left = written == n && n > 0;
    // Taken at once: an observer's report must not let the reply come in meanwhile.
    std::vector<uint8_t> early;
    std::size_t replyRoom = 0;
    if (left) {
        early = std::exchange(g_unread, {});
        g_hPort.m_backend->TakeArrived(early);
        replyRoom = ReplyRoom(NowOnLine() - (start + DrainTime(n, g_portRate)), g_portRate);
    }
    const std::span request(bytes, static_cast<std::size_t>(n));
    if (g_observer != nullptr)
        g_observer->PortWritten(request, sent, written < 0);
    if (left)
        SetAsideEarlyInput(request, early, replyRoom, shape,
                           start + std::chrono::milliseconds(n + kTransferAllowanceMs));
    return written;
}

int ReadPort(uint8_t* buffer, int n) {
    if (!g_hPort || n < 0 || (buffer == nullptr && n > 0))
        return -1;
    const Clock::time_point start = NowOnLine();
    int got = 0;
    int count = ReadInto(buffer, n, got, std::nullopt);
    if (count >= 0 && got > 0 && !g_echoWatch.empty())
        count = TakeOffLateEcho(buffer, n, got,
                                start + std::chrono::milliseconds(n + kTransferAllowanceMs));
    if (g_observer != nullptr)
        g_observer->PortRead(std::span(buffer, static_cast<std::size_t>(got)), count < 0);
    return count;
}

bool PortLineEchoes() {
    return g_lineEchoes;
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
