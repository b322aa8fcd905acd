#include "serial_port.h"

#include "com_names.h"
#include "host.h"
#include "line_drain.h"
#include "net_socket.h"
#include "network_port.h"
#include "port_backend.h"
#include "line_state.h"
#include "port_observer.h"

#include <algorithm>
#include <cerrno>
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

int g_portRate = 0;     // bit/s of the open port; 0 when the server sets it
std::string g_portPath; // as OpenPort was given it
std::string g_portDevice;
bool g_lineLost = false; // a transfer on the open port failed: hang-up or I/O error
int g_openError = 0;
PortObserver* g_observer = nullptr;
// A line that never falls quiet (noise) is given up on after this many windows.
constexpr int kMostQuietWindows = 10;
// A transfer of n bytes ends within n + this many milliseconds.
constexpr int kTransferAllowanceMs = 100;
// How long after a test frame has left its echo is waited for: beyond the latency of any
// adapter that echoes.
constexpr std::chrono::milliseconds kEchoTestWindow{40};

LineState& Line() {
    return *g_hPort.m_line;
}

PortBackend& Backend() {
    return *g_hPort.m_backend;
}

Clock::time_point TransferEnd(Clock::time_point start, int n) {
    return start + std::chrono::milliseconds(static_cast<long long>(n) + kTransferAllowanceMs);
}

void LineFailed() {
    const bool first = !g_lineLost;
    g_lineLost = true;
    // Told as an open that the server refused.
    if (g_hPort && Backend().ServerRefused())
        g_openError = kServerRefused;
    if (first && g_observer != nullptr)
        g_observer->PortLineLost();
}

void ReportDropped(std::span<const uint8_t> dropped, std::string_view note) {
    if (g_observer != nullptr && !dropped.empty())
        g_observer->PortPurged(dropped, note);
}

// KeepPortQuiet's wait: until the line has been quiet for the window, counted from the end
// of the failed exchange and from every byte seen since, which is discarded as late.
void WaitForQuiet() {
    if (!g_hPort || !Line().QuietUntil())
        return;
    LineState& line = Line();
    ReportDropped(std::exchange(line.unread, {}), "late");
    const Clock::time_point start = NowOnLine();
    const Clock::duration extra = Backend().ExtraReplyTime();
    std::vector<uint8_t> late;
    for (;;) {
        late.clear();
        const int came = Backend().AwaitInput(late, *line.QuietUntil() + extra);
        ReportDropped(late, "late");
        if (came < 0) {
            LineFailed();
            break;
        }
        if (came == 0)
            break;
        const Clock::time_point now = NowOnLine();
        line.HeardWhileQuiet(now);
        if (now - start >= kMostQuietWindows * line.QuietWindow())
            break;
    }
    line.QuietDone();
}

void DiscardQueues() {
    std::vector<uint8_t> dropped = std::exchange(Line().unread, {});
    Line().EndLateWatch();
    Backend().Purge(g_observer != nullptr ? &dropped : nullptr);
    ReportDropped(dropped, {});
}

void PutBack(std::span<const uint8_t> bytes) {
    std::vector<uint8_t>& unread = Line().unread;
    unread.insert(unread.begin(), bytes.begin(), bytes.end());
}

// While the late echo watch runs, bytes that go on as the request does may be its echo, which
// takes no reply's room: they are not judged by it.
bool MayBeLateEcho(std::span<const uint8_t> taken) {
    LineState& line = Line();
    if (!line.WatchesLateEcho())
        return false;
    const EchoMatch match = FindEcho(taken, line.LateWatchRequest(), false);
    return match.copied > 0 && match.at + match.copied == taken.size();
}

// Reads into `buffer` what was put back, then from the driver until n bytes, its time-out or
// `until` (a window already running, such as an echo's); `got` counts them. Bytes the line
// cannot have carried as the reply by the time they were seen are stale, and the read goes
// on for the rest within the same time. The count, or -1 when the line failed.
int ReadInto(uint8_t* buffer, int n, int& got, std::optional<Clock::time_point> until,
             bool judge = true) {
    LineState& line = Line();
    std::vector<uint8_t>& unread = line.unread;
    got = std::min(n, static_cast<int>(unread.size()));
    std::copy_n(unread.begin(), got, buffer);
    unread.erase(unread.begin(), unread.begin() + got);
    // The driver's own window, which a read that goes on keeps.
    const Clock::time_point own =
        NowOnLine() + std::chrono::milliseconds(static_cast<long long>(n - got) + kTransferAllowanceMs) +
        Backend().ExtraReplyTime();
    for (;;) {
        if (got == n)
            return n;
        int received = 0;
        const int count = Backend().Read(buffer + got, n - got, received, until);
        const Clock::time_point seen = NowOnLine();
        const bool judged =
            judge && !MayBeLateEcho(std::span(buffer, static_cast<std::size_t>(got + received)));
        const int stale =
            judged ? static_cast<int>(line.StaleOfRead(static_cast<std::size_t>(received), seen))
                   : 0;
        if (stale > 0) {
            ReportDropped(std::span(buffer + got, static_cast<std::size_t>(stale)), "stale");
            std::memmove(buffer + got, buffer + got + stale,
                         static_cast<std::size_t>(received - stale));
        }
        got += received - stale;
        if (count < 0) {
            LineFailed();
            return -1;
        }
        // Only a read that lost bytes as stale goes on, and no longer than it would have.
        if (stale == 0)
            return got;
        if (!until)
            until = own;
        if (seen >= *until)
            return got;
    }
}

// Reads on until `deadline` from byte `from` of `request`'s echo for as long as the bytes are
// the request's, appending them to `echo`; a byte that is not stays to be read. True when it
// came whole.
bool ReadEchoRest(std::span<const uint8_t> request, std::size_t from, std::vector<uint8_t>& echo,
                  Clock::time_point deadline) {
    for (std::size_t i = from; i < request.size(); ++i) {
        uint8_t byte = 0;
        int got = 0;
        // Each byte may be the echo's: the rule for a reply's room is not its.
        if (ReadInto(&byte, 1, got, deadline, false) != 1)
            return false;
        if (byte != request[i]) {
            PutBack(std::span(&byte, 1));
            return false;
        }
        echo.push_back(byte);
    }
    return true;
}

const char* EchoNote(bool first) {
    return first ? "echo: the line gives back what is sent" : "echo";
}

// Watches the input from `start`, when the request began to leave, until it has left (its
// line time has passed and the driver holds none of it) and, on a line that echoes, until
// its echo has come, never past `deadline`. Each byte seen goes to the line with the time it
// was seen, the last look's too however late it comes. False when the line was lost.
bool WatchWhileLeaving(int n, Clock::time_point deadline) {
    LineState& line = Line();
    PortBackend& port = Backend();
    std::vector<uint8_t> seen;
    const auto look = [&](Clock::time_point until) {
        seen.clear();
        const int came = port.AwaitInput(seen, until);
        if (!seen.empty())
            line.Seen(seen, NowOnLine());
        return came >= 0;
    };
    for (;;) {
        // A driver's count beyond the bytes just written is not theirs.
        const int queued = std::min(port.OutputQueued(), n);
        const Clock::time_point now = NowOnLine();
        const Clock::time_point until =
            queued > 0 ? now + DrainTime(queued, line.Baud()) : line.NominalEnd();
        if (until <= now || now >= deadline)
            break;
        if (!look(std::min(until, deadline)))
            return false;
    }
    // The last look, however late it comes: what it finds is judged by when it was seen.
    if (!look(NowOnLine()))
        return false;
    while (line.AwaitsEcho() && NowOnLine() < deadline)
        if (!look(deadline))
            return false;
    return true;
}

// Sends `request` with its last byte changed, which fails its check so that no unit answers
// it, and learns whether the line echoes from whether it comes back within its line time
// and kEchoTestWindow (and a network port's round trip). False when the line was lost.
bool TestEcho(std::span<const uint8_t> request) {
    std::vector<uint8_t> frame(request.begin(), request.end());
    frame.back() ^= 0xFF;
    const int n = static_cast<int>(frame.size());
    LineState& line = Line();
    const Clock::time_point start = NowOnLine();
    line.BeginRequest(frame, ReplyShape::UnlikeRequest, start);
    int sent = 0;
    const int written = Backend().Write(frame.data(), n, sent);
    bool lost = written < 0;
    if (written == n) {
        lost = !WatchWhileLeaving(n, TransferEnd(start, n));
        std::vector<uint8_t> seen;
        // Behind a network the echo comes a round trip later.
        const Clock::time_point until =
            line.NominalEnd() + kEchoTestWindow + Backend().ExtraEchoTime();
        while (!lost && !line.EchoCame() && NowOnLine() < until) {
            seen.clear();
            lost = Backend().AwaitInput(seen, until) < 0;
            if (!seen.empty())
                line.Seen(seen, NowOnLine());
        }
    }
    const SettledInput settled = line.Settle();
    line.EndLateWatch();
    const bool echoes = !settled.echo.empty();
    line.LearnEcho(echoes);
    if (g_observer != nullptr) {
        g_observer->PortEchoTested(frame, sent, echoes);
        ReportDropped(settled.stale, "stale");
        ReportDropped(settled.reply, "stale");
    }
    if (lost)
        LineFailed();
    return !lost;
}

// The first bytes read after a request whose reply never repeats it: when, behind any junk,
// they are the request, they are its late echo, taken off with the junk, and the read goes
// on for the reply until `deadline`, the end of the read's own window. Junk alone keeps the
// watch for the next read.
int TakeOffLateEcho(uint8_t* buffer, int n, int& got, Clock::time_point deadline) {
    LineState& line = Line();
    const std::vector<uint8_t> request(line.LateWatchRequest().begin(),
                                       line.LateWatchRequest().end());
    EchoMatch match;
    const LineState::LateEcho found = line.LookForLateEcho(std::span(buffer, got), match);
    if (found == LineState::LateEcho::Junk || found == LineState::LateEcho::NotEcho)
        return got;
    const std::size_t end = match.at + match.copied;
    if (found == LineState::LateEcho::Partial) {
        std::vector<uint8_t> echo(buffer + match.at, buffer + end);
        line.EndLateWatch();
        if (!ReadEchoRest(request, match.copied, echo, deadline)) {
            PutBack(std::span(echo).subspan(match.copied));
            return got;
        }
        line.LearnEcho(true);
    }
    line.NotReply(end);
    ReportDropped(std::span(buffer, match.at), "stale");
    // The watch runs only while the line's echo is not known: this is the first.
    ReportDropped(request, EchoNote(true));
    const int after = got - static_cast<int>(end);
    std::memmove(buffer, buffer + end, static_cast<std::size_t>(after));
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
    g_hPort.m_line.reset();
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
    if (path == nullptr)
        return 0;
    std::string device;
    int error = 0;
    int rate = baud; // as the link and the traffic log know it
    std::unique_ptr<PortBackend> port;
    if (IsNetworkPortName(path)) {
        const NetworkNameParse name = ParseNetworkPortName(path);
        device = NetworkEndpointText(name.address);
        // A raw TCP server's rate is its own, whatever the caller asked for.
        if (name.address.protocol == NetworkProtocol::RawTcp)
            rate = 0;
        if (name.error == NetworkNameError::None)
            port = OpenNetworkBackend(name.address, baud, error, device);
        else
            error = kBadAddress;
    } else {
        device = ResolvePortPath(path);
        port = OpenSerialBackend(device, baud, error);
    }
    if (port == nullptr)
        return OpenFailed(path, device, rate, error);
    // A raw TCP server's rate is its own: the link cannot time the line by it.
    if (port->RateSetByServer())
        rate = 0;
    g_hPort.m_line = std::make_unique<LineState>(rate);
    g_hPort.m_backend = std::move(port);
    g_openError = 0;
    g_portRate = rate;
    g_portPath = path;
    g_portDevice = std::move(device);
    if (g_observer != nullptr)
        g_observer->PortOpened(g_portPath, g_portDevice, rate);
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
    ReleasePort();
}

bool PortLineLost() {
    return g_lineLost;
}

bool PortRefusedByServer() {
    return g_lineLost && g_openError == kServerRefused;
}

bool CheckPortLine() {
    if (!g_hPort)
        return false;
    if (!g_lineLost && Backend().LineGone())
        LineFailed();
    return g_lineLost;
}

void PauseLine(std::chrono::milliseconds duration) {
    if (!g_hPort) {
        SleepOnLine(duration);
        return;
    }
    // The input is watched meanwhile: what comes is judged by when it came, not by when the
    // read after the pause finds it.
    LineState& line = Line();
    const Clock::time_point until = NowOnLine() + duration;
    std::vector<uint8_t> seen;
    while (NowOnLine() < until) {
        seen.clear();
        if (Backend().AwaitInput(seen, until) < 0) {
            LineFailed();
            return;
        }
        bool mayBeEcho = false;
        if (line.WatchesLateEcho()) {
            std::vector<uint8_t> taken = line.unread;
            taken.insert(taken.end(), seen.begin(), seen.end());
            mayBeEcho = MayBeLateEcho(taken);
        }
        const std::size_t stale = mayBeEcho ? 0 : line.StaleOfRead(seen.size(), NowOnLine());
        ReportDropped(std::span(seen).first(stale), "stale");
        line.unread.insert(line.unread.end(), seen.begin() + static_cast<std::ptrdiff_t>(stale),
                           seen.end());
    }
}

int WritePort(const uint8_t* bytes, int n, ReplyShape shape) {
    if (!g_hPort || n < 0 || (bytes == nullptr && n > 0))
        return -1;
    WaitForQuiet();
    LineState& line = Line();
    const std::span request(bytes, static_cast<std::size_t>(n));
    // What waits before the request begins to leave is no answer to it.
    std::vector<uint8_t> stale = std::exchange(line.unread, {});
    Backend().TakeArrived(stale);
    line.EndLateWatch();
    const Clock::time_point start = NowOnLine();
    line.BeginRequest(request, shape, start);
    int sent = 0;
    const int written = Backend().Write(bytes, n, sent);
    bool lost = written < 0;
    if (written == n && n > 0)
        lost = !WatchWhileLeaving(n, TransferEnd(start, n));
    // A line lost while the request left shows in the read that follows.
    if (lost)
        LineFailed();
    if (g_observer != nullptr)
        g_observer->PortWritten(request, sent, written < 0);
    SettledInput settled = line.Settle();
    stale.insert(stale.end(), settled.stale.begin(), settled.stale.end());
    ReportDropped(stale, "stale");
    ReportDropped(settled.echo, EchoNote(settled.firstEcho));
    line.unread = std::move(settled.reply);
    return written;
}

int ReadPort(uint8_t* buffer, int n) {
    if (!g_hPort || n < 0 || (buffer == nullptr && n > 0))
        return -1;
    const Clock::time_point start = NowOnLine();
    int got = 0;
    int count = ReadInto(buffer, n, got, std::nullopt);
    if (count >= 0 && got > 0 && Line().WatchesLateEcho())
        count = TakeOffLateEcho(buffer, n, got, TransferEnd(start, n));
    if (g_observer != nullptr)
        g_observer->PortRead(std::span(buffer, static_cast<std::size_t>(got)), count < 0);
    return count;
}

bool PortEchoKnown() {
    return g_hPort && Line().Echo() != LineEcho::Unknown;
}

int TestPortEcho(const uint8_t* request, int n) {
    if (!g_hPort || n <= 0 || request == nullptr)
        return -1;
    WaitForQuiet();
    std::vector<uint8_t> stale = std::exchange(Line().unread, {});
    Backend().TakeArrived(stale);
    ReportDropped(stale, "stale");
    return TestEcho(std::span(request, static_cast<std::size_t>(n))) ? 1 : -1;
}

bool PortLineEchoes() {
    return g_hPort && Line().Echo() == LineEcho::Echoes;
}

void KeepPortQuiet(std::chrono::milliseconds window) {
    if (g_hPort)
        Line().KeepQuiet(window, NowOnLine());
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
    // A server that did not confirm the rate keeps its own from here on.
    if (Backend().RateSetByServer())
        baud = 0;
    g_portRate = baud;
    // As a reopen does: an answer at the old rate comes garbled, if at all.
    Line().ChangeBaud(baud);
    if (g_observer != nullptr)
        g_observer->PortOpened(g_portPath, note, baud);
    DiscardQueues();
    return 1;
}

bool PortRateSetByServer() {
    return g_hPort && g_hPort.m_backend->RateSetByServer();
}

bool PortRatesRefused() {
    return g_hPort && g_hPort.m_backend->RatesRefused();
}

int LastOpenError() {
    return g_openError;
}

bool LastOpenFoundNoSerialPort() {
    return g_openError == kNotASerialPort || g_openError == ENOTTY;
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
    case ENOTTY:
        return "not a serial port (no terminal device)";
    case kServerRefused:
        return "held by another program (the server refused the connection)";
    default:
        return SystemErrorText(error);
    }
}
