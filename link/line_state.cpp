#include "line_state.h"

#include "line_drain.h"

#include <algorithm>
#include <limits>

std::size_t ReplyRoom(std::chrono::nanoseconds since, int baud) {
    if (baud <= 0)
        return std::numeric_limits<std::size_t>::max();
    if (since <= std::chrono::nanoseconds::zero())
        return 0;
    // A byte has come once its stop bit has.
    constexpr long long kBitsPerByte = 10; // start, 8 data, stop
    const long long byteNs = kBitsPerByte * 1'000'000'000 / baud;
    return static_cast<std::size_t>(since.count() / byteNs);
}

EchoMatch FindEcho(std::span<const uint8_t> input, std::span<const uint8_t> request,
                   bool anywhere) {
    if (request.empty())
        return {input.size(), 0};
    for (std::size_t at = 0; at < input.size(); ++at) {
        if (input[at] != request[0])
            continue;
        const std::size_t k = std::min(input.size() - at, request.size());
        if (std::equal(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(k),
                       input.begin() + static_cast<std::ptrdiff_t>(at)))
            return {at, k};
        if (!anywhere)
            return {at, 0};
    }
    return {input.size(), 0};
}

void LineState::ChangeBaud(int baud) {
    m_baud = baud;
    unread.clear();
    m_lateWatch.clear();
    m_quietUntil.reset();
}

void LineState::BeginRequest(std::span<const uint8_t> request, ReplyShape shape,
                             Clock::time_point start) {
    m_request.assign(request.begin(), request.end());
    m_shape = shape;
    // At an unknown rate the request is out at once, as far as the link can know.
    m_end = m_baud > 0 ? start + DrainTime(static_cast<int>(request.size()), m_baud) : start;
    m_seen.clear();
    m_seenByEnd = 0;
    m_cannotReply = 0;
    m_counted = 0;
    m_lateWatch.clear();
}

void LineState::Seen(std::span<const uint8_t> bytes, Clock::time_point at) {
    m_seen.insert(m_seen.end(), bytes.begin(), bytes.end());
    if (at <= m_end) {
        m_seenByEnd = m_seen.size();
        m_cannotReply = m_seen.size();
        return;
    }
    // Of all seen so far, only the newest that the line can have carried since the end.
    const std::size_t room = ReplyRoom(at - m_end, m_baud);
    if (m_seen.size() > room)
        m_cannotReply = std::max(m_cannotReply, m_seen.size() - room);
}

namespace {

// A copy counts as the echo when no reply can be it: the line is known to echo, no reply
// equals the request, or its first byte came before the request was out.
bool CountsAsEcho(const EchoMatch& match, LineEcho echo, ReplyShape shape,
                  std::size_t seenByEnd) {
    return echo == LineEcho::Echoes || shape == ReplyShape::UnlikeRequest || match.at < seenByEnd;
}

} // namespace

bool LineState::EchoCame() const {
    const EchoMatch match = FindEcho(m_seen, m_request, m_echo == LineEcho::Echoes);
    return match.copied == m_request.size() && !m_request.empty() &&
           CountsAsEcho(match, m_echo, m_shape, m_seenByEnd);
}

bool LineState::AwaitsEcho() const {
    if (m_request.empty() || EchoCame())
        return false;
    if (m_echo == LineEcho::Echoes)
        return true;
    // The start of a copy that would count as the echo ends what has been seen: its rest is
    // on its way (the line gives bytes back as they go out, an adapter a little later).
    const EchoMatch match = FindEcho(m_seen, m_request, false);
    return match.copied > 0 && match.at + match.copied == m_seen.size() &&
           CountsAsEcho(match, m_echo, m_shape, m_seenByEnd);
}

SettledInput LineState::Settle() {
    SettledInput out;
    const std::span<const uint8_t> seen(m_seen);
    const auto take = [&](std::vector<uint8_t>& into, std::size_t from, std::size_t to) {
        into.insert(into.end(), seen.begin() + static_cast<std::ptrdiff_t>(from),
                    seen.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // After the echo, or from the start: what cannot be a reply is stale, the rest may be.
    const auto sortFrom = [&](std::size_t from) {
        const std::size_t cut = std::clamp(m_cannotReply, from, seen.size());
        take(out.stale, from, cut);
        take(out.reply, cut, seen.size());
    };
    if (EchoCame()) {
        const EchoMatch match = FindEcho(seen, m_request, m_echo == LineEcho::Echoes);
        take(out.stale, 0, match.at);
        take(out.echo, match.at, match.at + match.copied);
        sortFrom(match.at + match.copied);
        out.firstEcho = m_echo != LineEcho::Echoes;
        m_echo = LineEcho::Echoes;
    } else {
        // A line that echoes gives back every request: this one did not, so it may not.
        if (m_echo == LineEcho::Echoes && !m_request.empty())
            m_echo = LineEcho::Unknown;
        sortFrom(0);
        if (m_echo == LineEcho::Unknown && m_shape == ReplyShape::UnlikeRequest)
            m_lateWatch = m_request;
    }
    m_counted = out.reply.size();
    m_seen.clear();
    m_seenByEnd = 0;
    m_cannotReply = 0;
    return out;
}

std::size_t LineState::StaleOfRead(std::size_t received, Clock::time_point at) {
    const std::size_t room = at > m_end ? ReplyRoom(at - m_end, m_baud) : ReplyRoom({}, m_baud);
    const std::size_t allowed = room > m_counted ? room - m_counted : 0;
    const std::size_t stale = received > allowed ? received - allowed : 0;
    m_counted += received - stale;
    return stale;
}

LineState::LateEcho LineState::LookForLateEcho(std::span<const uint8_t> read, EchoMatch& match) {
    match = FindEcho(read, m_lateWatch, false);
    if (match.at == read.size())
        return LateEcho::Junk;
    if (match.copied == m_lateWatch.size()) {
        m_lateWatch.clear();
        m_echo = LineEcho::Echoes;
        return LateEcho::Whole;
    }
    if (match.copied > 0)
        return LateEcho::Partial;
    // What could begin the echo does not: a line that echoes gives the request back before
    // any reply.
    m_lateWatch.clear();
    m_echo = LineEcho::Silent;
    return LateEcho::NotEcho;
}

void LineState::KeepQuiet(std::chrono::milliseconds window, Clock::time_point from) {
    m_quietWindow = window;
    m_quietUntil = from + window;
}

void LineState::HeardWhileQuiet(Clock::time_point at) {
    if (m_quietUntil)
        m_quietUntil = std::max(*m_quietUntil, at + m_quietWindow);
}
