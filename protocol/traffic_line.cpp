/*
 * Builds the text of one log line from a record. FormatTrafficLine always writes time, port, rate
 * and kind, then adds the body and the note only where they are not empty, so a missing one leaves
 * no extra blank. The kind decides which field of the record becomes the body.
 */
#include "traffic_line.h"

#include "hex_text.h"

#include "link/host.h"

#include <cstdio>
#include <ctime>

namespace {

const char* KindText(TrafficKind kind) {
    switch (kind) {
    case TrafficKind::Open:
        return "OPEN";
    case TrafficKind::Close:
        return "CLOSE";
    case TrafficKind::Tx:
        return "TX";
    case TrafficKind::Rx:
        return "RX";
    case TrafficKind::Purge:
        return "PURGE";
    case TrafficKind::HangUp:
        return "HANGUP";
    }
    return "?";
}

// "F0 01 05", or "none".
std::string HexField(const Bytes& bytes) {
    return bytes.empty() ? "none" : HexLine(bytes);
}

std::string Body(const TrafficRecord& record) {
    switch (record.kind) {
    case TrafficKind::Open:
        return record.device;
    case TrafficKind::Tx:
    case TrafficKind::Rx:
        return HexField(record.bytes);
    case TrafficKind::Purge:
        return std::to_string(record.bytes.size()) +
               (record.bytes.size() == 1 ? " byte: " : " bytes: ") + HexField(record.bytes);
    case TrafficKind::Close:
    case TrafficKind::HangUp:
        break;
    }
    // Close and HangUp have no body; the empty text makes FormatTrafficLine leave out the blank as
    // well.
    return {};
}

} // namespace

std::string FormatLocalTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor, unlike a cast, keeps the milliseconds within 0 to 999 before 1970 too: -1 ms becomes
    // second -1 and 999 ms.
    const auto since = floor<milliseconds>(time).time_since_epoch();
    const auto seconds = floor<std::chrono::seconds>(since);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    const auto millis = static_cast<int>((since - seconds).count());
    const LocalTime local = ToLocalTime(whole);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local.fields);
    // Minutes from seconds: -12600 gives -210, printed as -03:30. The sign is printed on its own
    // because the hour of an offset such as -30 minutes is 0 and would lose it.
    const long offset = local.utcOffset / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s.%03d%c%02ld:%02ld", date, millis, offset < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

std::string FormatTrafficLine(const TrafficRecord& record) {
    // A raw TCP server's rate is the server's, not the tool's to know.
    std::string line = FormatLocalTime(record.time) + " " + record.port + " " +
                       (record.rate > 0 ? std::to_string(record.rate) : "server") + " " +
                       KindText(record.kind);
    if (const std::string body = Body(record); !body.empty())
        line += " " + body;
    if (!record.note.empty())
        line += " (" + record.note + ")";
    return line;
}
