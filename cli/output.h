#pragma once
// What zarqctl prints: its exit statuses, one-line errors and JSON.

#include "profile/json.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The exit statuses, as the manual page lists them.
enum ExitStatus : int {
    kExitDone = 0,
    kExitUsage = 1,    // usage or invalid input
    kExitPort = 2,     // the port cannot be opened
    kExitNoDevice = 3, // no device answered the scan
    kExitNoReply = 4,  // no valid reply
    kExitVerify = 5,   // the read-back differs from what was written
};

// Prints "zarqctl: MESSAGE" as one line on standard error; gives `status`.
int Fail(int status, std::string_view message);

// What Fail, Warn and Note put before their message, after "zarqctl: ": the line of a run
// file that a message is about, "site.run:3: ". Empty: nothing.
void SetMessagePlace(std::string place);

// Prints "zarqctl: warning: MESSAGE" as one line on standard error.
void Warn(std::string_view message);

// Prints "zarqctl: note: MESSAGE" as one line on standard error.
void Note(std::string_view message);

// Said after a run whose line gave back what was sent; JSON says "line_echoes": true.
inline constexpr std::string_view kEchoingLineNote =
    "the line echoes what is sent (an RS-485 adapter without echo suppression, or a "
    "loopback); each request's echo was taken off before its reply";

// Rates as "9600, 4800, 14400", for messages.
std::string RateList(std::span<const int> rates);

// The rates of the probe scan in the order it tries them.
std::string ScanRates();

// A rate as zarqctl shows it: "19200", or "rate set by the server" for raw TCP's 0; in
// JSON the number, or null.
std::string RateText(int rate);
Json RateJson(int rate);

// The object on standard output, indented, with a final newline.
// With "line_echoes": true added to an object once the open port's line echoes.
void PrintJson(const Json& value);

// What a command did: its status with the one-line error of a failure, and its output, the
// object that --json prints and the lines printed without it.
struct CommandResult {
    int status = kExitDone;
    std::string error;
    Json json;
    std::vector<std::string> lines;
    bool alwaysJson = false; // config read prints its JSON with or without --json
};

// Prints the result as a command of its own does: the output, then the error; its status.
int PrintResult(const CommandResult& result, bool json);
