#pragma once
// What the link knows about the line of the open port, and how it judges the input around a
// request. A reply cannot begin before the request's last byte has left, and the line
// carries one byte per ten bit times: so input is judged by when it was seen, never by when
// the link happened to look. A line that gives back what is sent (a two-wire RS-485 adapter
// without echo suppression, a loopback plug) is learned only from evidence that cannot be a
// reply.

#include "port_backend.h"
#include "reply_shape.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Whether the line gives back what is sent, as far as the link has seen.
enum class LineEcho { Unknown, Echoes, Silent };

// How many of the bytes seen `since` after a request's nominal end can be its reply's: as
// many as the line carries at `baud` bit/s in that time (every byte at an unknown rate, 0).
std::size_t ReplyRoom(std::chrono::nanoseconds since, int baud);

// Where the request's copy begins in `input` and how much of it has come: the first place
// that begins with the request's first byte and goes on as the request does, whole or to
// the end of the input. With `anywhere` false only the first byte equal to the request's
// first byte may begin it (a copy inside a reply is no echo); when what follows it is not
// the request, `copied` is 0 there.
struct EchoMatch {
    std::size_t at = 0;     // bytes ahead of the copy; input.size() when none begins
    std::size_t copied = 0; // bytes of the copy that have come
};
EchoMatch FindEcho(std::span<const uint8_t> input, std::span<const uint8_t> request, bool anywhere);

// The input seen since a request began to leave, sorted (LineState::Settle).
struct SettledInput {
    std::vector<uint8_t> stale; // arrived before any reply could have, or ahead of the echo
    std::vector<uint8_t> echo;  // the request's own bytes given back
    std::vector<uint8_t> reply; // may be the reply's: read first
    bool firstEcho = false;     // this echo is the first that showed the line echoes
};

class LineState {
public:
    using Clock = LineClock;

    // `baud` 0: the rate is not the link's to know (a raw TCP server's).
    explicit LineState(int baud) : m_baud(baud) {}

    int Baud() const { return m_baud; }
    // Another rate on the same line (RFC 2217): its echo stays, the rest is forgotten.
    void ChangeBaud(int baud);
    LineEcho Echo() const { return m_echo; }

    // The watch of one request, which begins to leave at `start`.
    void BeginRequest(std::span<const uint8_t> request, ReplyShape shape, Clock::time_point start);
    // When its last byte can have left at the earliest.
    Clock::time_point NominalEnd() const { return m_end; }
    // Input seen at `at`, which arrived since the look before.
    void Seen(std::span<const uint8_t> bytes, Clock::time_point at);
    // True when the link must wait on for the request's echo: the line echoes and no whole
    // copy has come yet, or what has been seen ends in the start of a copy that counts as one.
    bool AwaitsEcho() const;
    // True when a whole copy of the request that counts as its echo has been seen.
    bool EchoCame() const;
    // Ends the watch of the request's leaving: what was seen is stale, echo or maybe reply,
    // and what it shows of the line is learned.
    SettledInput Settle();

    // Of `received` bytes that a read after the request found at `at`, how many at their
    // front cannot be the reply's: beyond what the line can have carried since the request's
    // end, with what was already taken as the reply's.
    std::size_t StaleOfRead(std::size_t received, Clock::time_point at);
    // Bytes a read took that turned out to be the echo: they take no reply's room.
    void NotReply(std::size_t count) { m_counted -= std::min(count, m_counted); }

    // After Settle, for a request whose echo may still come late (its reply never repeats
    // it, and the line is not known to echo): the first bytes read are looked at for it.
    bool WatchesLateEcho() const { return !m_lateWatch.empty(); }
    std::span<const uint8_t> LateWatchRequest() const { return m_lateWatch; }
    // What the late watch found in the bytes read so far: a whole copy is the echo (learned),
    // bytes that do not begin it end the watch (and show the line does not echo).
    enum class LateEcho { Junk, Partial, Whole, NotEcho };
    LateEcho LookForLateEcho(std::span<const uint8_t> read, EchoMatch& match);
    void EndLateWatch() { m_lateWatch.clear(); }

    // The echo test's outcome: a frame no unit answers came back, or did not.
    void LearnEcho(bool echoes) { m_echo = echoes ? LineEcho::Echoes : LineEcho::Silent; }

    // Bytes taken while telling an echo apart: what the next reads get first.
    std::vector<uint8_t> unread;

    // After an exchange without a valid reply: the line must have been quiet for `window`
    // before the next request, counted from `from` and from every byte seen since.
    void KeepQuiet(std::chrono::milliseconds window, Clock::time_point from);
    std::optional<Clock::time_point> QuietUntil() const { return m_quietUntil; }
    std::chrono::milliseconds QuietWindow() const { return m_quietWindow; }
    // A byte seen while the line is kept quiet: the quiet begins again.
    void HeardWhileQuiet(Clock::time_point at);
    void QuietDone() { m_quietUntil.reset(); }

private:
    int m_baud;
    LineEcho m_echo = LineEcho::Unknown;

    std::vector<uint8_t> m_request;
    ReplyShape m_shape = ReplyShape::UnlikeRequest;
    Clock::time_point m_end{};
    std::vector<uint8_t> m_seen;    // since the request began to leave, in order
    std::size_t m_seenByEnd = 0;    // of them, seen by the nominal end
    std::size_t m_cannotReply = 0;  // the first this many cannot be the reply's
    std::size_t m_counted = 0;      // bytes since the end taken as maybe the reply's
    std::vector<uint8_t> m_lateWatch;

    std::chrono::milliseconds m_quietWindow{};
    std::optional<Clock::time_point> m_quietUntil;
};
