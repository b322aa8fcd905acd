#include "cli/output.h"

#include "link/serial_port.h"
#include "protocol/device_scan.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A message from a library or a file name may hold line breaks; an error stays one line.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::ranges::replace_if(
        line, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

std::string& MessagePlace() {
    static std::string place;
    return place;
}

} // namespace

void SetMessagePlace(std::string place) {
    MessagePlace() = std::move(place);
}

int Fail(int status, std::string_view message) {
    std::fprintf(stderr, "zarqctl: %s%s\n", MessagePlace().c_str(), OneLine(message).c_str());
    return status;
}

void Warn(std::string_view message) {
    std::fprintf(stderr, "zarqctl: %swarning: %s\n", MessagePlace().c_str(),
                 OneLine(message).c_str());
}

void Note(std::string_view message) {
    std::fprintf(stderr, "zarqctl: %snote: %s\n", MessagePlace().c_str(), OneLine(message).c_str());
}

std::string RateList(std::span<const int> rates) {
    std::string text;
    for (const int rate : rates)
        text += (text.empty() ? "" : ", ") + std::to_string(rate);
    return text;
}

std::string ScanRates() {
    return RateList(kScanRates);
}

void PrintJson(const Json& value) {
    Json report = value;
    // Whatever the run reports, a script learns that its line gives back what is sent.
    if (report.is_object() && PortLineEchoes())
        report["line_echoes"] = true;
    // Replacement characters rather than an exception for a name that is no UTF-8.
    const std::string text = report.dump(2, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}

std::string RateText(int rate) {
    return rate > 0 ? std::to_string(rate) : "rate set by the server";
}

Json RateJson(int rate) {
    return rate > 0 ? Json(rate) : Json();
}

int PrintResult(const CommandResult& result, bool json) {
    if ((json || result.alwaysJson) && !result.json.is_null())
        PrintJson(result.json);
    else
        for (const std::string& line : result.lines)
            std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return result.status == kExitDone ? kExitDone : Fail(result.status, result.error);
}
