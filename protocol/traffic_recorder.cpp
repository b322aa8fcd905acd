// The link's observer that turns its steps into records, grouping the reads of one reply.

#include "link/com_names.h"
#include "link/host.h"
#include "link/port_observer.h"
#include "link/serial_port.h"
#include "reply_judgment.h"
#include "reply_window.h"
#include "traffic_log.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

// One instant on two clocks: the wall clock dates a record, while delays are measured on the
// steady one, which does not jump when the system time is set.
struct Moment {
    WallClock::time_point wall;
    SteadyClock::time_point steady;
    static Moment Now() { return {WallClock::now(), SteadyClock::now()}; }
};

// The device a symbolic link (such as a COM name in ORVANTIS_PORT_DIR) stands for.
std::string DeviceName(std::string_view device) {
    std::error_code error;
    // With the error code, a path that cannot be resolved is reported instead of thrown, and the
    // name is then used as given.
    const std::filesystem::path real = std::filesystem::canonical(device, error);
    return error ? std::string(device) : real.string();
}

std::string Milliseconds(SteadyClock::duration duration) {
    return std::to_string(std::chrono::round<std::chrono::milliseconds>(duration).count()) + " ms";
}

// Stands between the link and the sinks. The port callbacks keep the state of the port and emit
// records; between BeginReply and EndReply reads are only gathered, so a reply that comes in
// pieces makes one Rx record. There is no lock, so callbacks, reply windows and subscriptions must
// not run at the same time.
class TrafficRecorder final : public PortObserver {
public:
    bool Recording() const { return !m_sinks.empty(); }

    void Subscribe(TrafficSink* sink) {
        // A sink listed twice would get each record twice.
        if (std::ranges::find(m_sinks, sink) != m_sinks.end())
            return;
        m_sinks.push_back(sink);
        if (m_sinks.size() > 1)
            return;
        // Only the first sink gets here. The port may have changed while nobody observed it, so
        // its state is asked for anew; no Open record is made for a port that was already open.
        m_open = false;
        if (const std::optional<OpenedPort> port = CurrentOpenPort())
            TakePort(port->path, port->device, port->rate);
        SetPortObserver(this);
    }

    void Unsubscribe(TrafficSink* sink) {
        std::erase(m_sinks, sink);
        if (m_sinks.empty()) {
            SetPortObserver(nullptr);
            // A half-gathered reply or a pending hang-up must not turn up in the next recording. A
            // window still alive then finds no reply in EndReply and ends quietly.
            m_reply.reset();
            m_hangUpPending = false;
        }
    }

    void PortOpened(std::string_view path, std::string_view device, int rate) override {
        TakePort(path, device, rate);
        Emit(TrafficKind::Open, Moment::Now(), {}, {});
    }

    void PortOpenFailed(std::string_view path, std::string_view device, int rate,
                        int error) override {
        // Emit does not look at m_open, so the failed open is still recorded, while EmitReply
        // drops any read until a port opens.
        m_open = false;
        m_name = PortNameOf(path);
        m_device = std::string(device);
        m_rate = rate;
        Emit(TrafficKind::Open, Moment::Now(), {}, "failed: " + PortErrorText(error));
    }

    void PortClosed() override {
        Emit(TrafficKind::Close, Moment::Now(), {}, {});
        m_open = false;
    }

    void PortWritten(std::span<const uint8_t> request, int sent, bool failed) override {
        const Moment now = Moment::Now();
        // Kept whole even when only part went out, since JudgeReply compares the reply with it.
        m_request.assign(request.begin(), request.end());
        m_sentAt = now.steady;
        std::string note;
        // With 3 of 8 bytes sent the note is "3 of 8 bytes sent", and a failure adds "write
        // failed" to it. Only a complete write without failure is described by its content.
        if (static_cast<std::size_t>(sent) < request.size())
            note = sent == 0 ? "not sent"
                             : std::to_string(sent) + " of " + std::to_string(request.size()) +
                                   " bytes sent";
        if (failed)
            AddNote(note, "write failed");
        else if (note.empty())
            note = DescribeRequest(m_request);
        // `sent` must lie between 0 and the request's size, as it marks the end of the copy.
        Emit(TrafficKind::Tx, now, Bytes(request.begin(), request.begin() + sent), note);
        FlushHangUp();
    }

    void PortEchoTested(std::span<const uint8_t> frame, int sent, bool echoes) override {
        // Leaves m_request and m_sentAt alone, so the test frame never becomes the request a reply
        // is timed from or judged by.
        Emit(TrafficKind::Tx, Moment::Now(), Bytes(frame.begin(), frame.begin() + sent),
             std::string("echo test, a frame no unit answers: ") +
                 (echoes ? "the line gives back what is sent" : "the line does not echo"));
    }

    void PortRead(std::span<const uint8_t> received, bool failed) override {
        const Moment now = Moment::Now();
        // An empty read does not move lastByte, so the silence after the last byte is not counted
        // in the reply's delay.
        if (m_reply) {
            m_reply->bytes.insert(m_reply->bytes.end(), received.begin(), received.end());
            if (!received.empty())
                m_reply->lastByte = now;
            m_reply->failed |= failed;
            return;
        }
        // A read outside any reply window is a record of its own.
        if (!received.empty() || !failed)
            EmitReply(Bytes(received.begin(), received.end()), now, now, std::nullopt);
        FlushHangUp();
    }

    void PortPurged(std::span<const uint8_t> dropped, std::string_view note) override {
        Emit(TrafficKind::Purge, Moment::Now(), Bytes(dropped.begin(), dropped.end()),
             std::string(note));
    }

    // Only marked here, so that the HangUp record follows the Tx or Rx record of the step in which
    // the line was lost.
    void PortLineLost() override { m_hangUpPending = true; }

    // Nested windows belong to the outer one.
    bool BeginReply(ReplyKind kind) {
        // False tells the inner ReplyWindow not to call EndReply, which would close the outer one
        // early.
        if (m_reply)
            return false;
        m_reply = Reply{kind, {}, Moment::Now(), std::nullopt, false};
        return true;
    }

    void EndReply() {
        if (!m_reply)
            return;
        Reply reply = std::move(*m_reply);
        // Cleared before the end of this method, because FlushHangUp emits nothing while a reply
        // is open.
        m_reply.reset();
        // Without bytes, a failed window makes no Rx record, but one that merely ran out does: its
        // bytes are "none" and its time runs until now.
        if (!reply.bytes.empty() || !reply.failed)
            EmitReply(std::move(reply.bytes), reply.lastByte.value_or(Moment::Now()), reply.start,
                      reply.kind);
        FlushHangUp();
    }

private:
    struct Reply {
        ReplyKind kind;
        Bytes bytes;
        Moment start;
        std::optional<Moment> lastByte;
        bool failed;
    };

    void TakePort(std::string_view path, std::string_view device, int rate) {
        m_open = true;
        m_name = PortNameOf(path);
        m_device = DeviceName(device);
        m_rate = rate;
        // A request sent through an earlier port must neither time nor judge a reply from this
        // one.
        m_request.clear();
        m_sentAt.reset();
    }

    // The reply's delay (or the time waited for none) counts from the request's end.
    void EmitReply(Bytes bytes, const Moment& end, const Moment& start,
                   std::optional<ReplyKind> kind) {
        if (!m_open)
            return;
        // A request gone at 100 ms and a last byte at 112 ms give "12 ms". Before the port's first
        // request, `start` takes the place of the sending time.
        std::string note = Milliseconds(end.steady - m_sentAt.value_or(start.steady));
        if (kind && !bytes.empty())
            AddNote(note, JudgeReply(*kind, m_request, bytes));
        Emit(TrafficKind::Rx, end, std::move(bytes), std::move(note));
    }

    void FlushHangUp() {
        if (!m_hangUpPending || m_reply)
            return;
        m_hangUpPending = false;
        Emit(TrafficKind::HangUp, Moment::Now(), {}, {});
    }

    void Emit(TrafficKind kind, const Moment& at, Bytes bytes, std::string note) {
        const TrafficRecord record{at.wall, m_name,           m_device,       m_rate,
                                   kind,    std::move(bytes), std::move(note)};
        // By index: a sink that broke the rule and left must not invalidate the loop.
        for (std::size_t i = 0; i < m_sinks.size(); ++i)
            m_sinks[i]->Record(record);
    }

    std::vector<TrafficSink*> m_sinks;
    bool m_open = false;
    std::string m_name;
    std::string m_device;
    int m_rate = 0;
    Bytes m_request; // the last request written
    std::optional<SteadyClock::time_point> m_sentAt;
    std::optional<Reply> m_reply;
    bool m_hangUpPending = false;
};

// The sinks are held by bare pointer, so each must unsubscribe before it is destroyed.
TrafficRecorder g_recorder;

} // namespace

void SubscribeTraffic(TrafficSink* sink) {
    if (sink != nullptr)
        g_recorder.Subscribe(sink);
}

void UnsubscribeTraffic(TrafficSink* sink) {
    g_recorder.Unsubscribe(sink);
}

// The test for sinks comes first, so nothing is gathered while no one listens. m_recording is
// settled here: a sink that subscribes during the window does not make it record.
ReplyWindow::ReplyWindow(ReplyKind kind)
    : m_recording(g_recorder.Recording() && g_recorder.BeginReply(kind)) {}

ReplyWindow::~ReplyWindow() {
    if (m_recording)
        g_recorder.EndReply();
}
