/*
 * Turns the simulator's command line into a filled SimCommandLine, and builds the help and version
 * texts. Most options are rows of one constant table, which the parser searches by name and the
 * help text prints in order, so a new row reaches both. A row's setter writes the parsed value
 * into the device options, and the setter's type decides whether the value is read as a number or
 * as hex bytes. Range checks come before the setter call, so the setters themselves check nothing.
 * The link, help and version options are handled outside the table.
 */
#include "zarq_sim_options.h"

#include "res/program_notice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <variant>

namespace {

using NumberSetter = void (*)(SimCommandLine&, long long);
using BytesSetter = void (*)(SimCommandLine&, Bytes);

// One row of the option table. The name is matched whole, dashes included, so a value has to be
// the next argument: "--rate 9600" is found, "--rate=9600" is an unknown option.
struct Option {
    std::string_view name;
    // Being empty also tells the parser to leave the next argument alone.
    std::string_view valueName; // empty for a switch without value
    long long min;              // the range of a number, or of the count of bytes
    long long max;
    // The alternative held selects the value parser in ParseValue; std::get with the other type
    // would throw.
    std::variant<NumberSetter, BytesSetter> set; // a switch without value: NumberSetter
    std::string_view help;
};

constexpr auto kMs = [](long long value) { return std::chrono::milliseconds(value); };

// The size must equal the number of rows. A spare element would have an empty name and a null
// setter, and an empty argument would match it and call that setter.
constexpr std::array<Option, 17> kOptions{{
    {"--rate", "BPS", 4800, 115200,
     [](SimCommandLine& l, long long v) { l.device.rate = static_cast<int>(v); },
     "4800/9600/14400/19200/38400/57600/115200 (9600)"},
    {"--id", "N", 0, 255,
     [](SimCommandLine& l, long long v) { l.device.deviceId = static_cast<uint8_t>(v); },
     "active device ID, 0-255 (default 1)"},
    {"--garbage-at-wrong-rate", "", 0, 0,
     [](SimCommandLine& l, long long) { l.device.garbageAtWrongRate = true; },
     "answer at other rates with scrambled bytes"},
    {"--turnaround", "MS", 0, 10'000,
     [](SimCommandLine& l, long long v) { l.device.turnaround = kMs(v); },
     "MS between a request's end on the line and its reply (5)"},
    {"--silent", "", 0, 0, [](SimCommandLine& l, long long) { l.device.faults.silent = true; },
     "fault: receive but never answer"},
    {"--stray", "N", 0, kMaxFillerBytes,
     [](SimCommandLine& l, long long v) { l.device.faults.strayBytes = static_cast<int>(v); },
     "fault: N bytes 55 before each reply"},
    {"--delay", "MS", 0, 60'000,
     [](SimCommandLine& l, long long v) { l.device.faults.extraDelay = kMs(v); },
     "fault: answer MS milliseconds late"},
    {"--truncate", "K", 0, kMaxFillerBytes,
     [](SimCommandLine& l, long long v) { l.device.faults.truncateTo = static_cast<int>(v); },
     "fault: send only the first K bytes of a reply"},
    {"--corrupt", "", 0, 0,
     [](SimCommandLine& l, long long) { l.device.faults.corruptChecksum = true; },
     "fault: invert the last byte (sum or CRC)"},
    {"--trailing", "N", 0, kMaxFillerBytes,
     [](SimCommandLine& l, long long v) { l.device.faults.trailingBytes = static_cast<int>(v); },
     "fault: N bytes 55 after each reply"},
    {"--stale-ack", "", 0, 0,
     [](SimCommandLine& l, long long) { l.device.faults.staleWriteAck = true; },
     "fault: write reply F0 00 06 01 00 F7 after each reply"},
    {"--zeros", "", 0, 0, [](SimCommandLine& l, long long) { l.device.faults.zeroReply = true; },
     "fault: all reply bytes 00 (noise, a line break)"},
    {"--hang-up", "", 0, 0, [](SimCommandLine& l, long long) { l.device.faults.hangUp = true; },
     "fault: close the line at the first request"},
    {"--forget-writes", "", 0, 0,
     [](SimCommandLine& l, long long) { l.device.faults.forgetWrites = true; },
     "fault: acknowledge configuration writes, store nothing"},
    {"--hang-up-after", "K", 0, kMaxFillerBytes,
     [](SimCommandLine& l, long long v) { l.device.faults.hangUpAfter = static_cast<int>(v); },
     "fault: close the line after K bytes of the first reply"},
    {"--echo", "MS", 0, 60'000,
     [](SimCommandLine& l, long long v) { l.device.faults.echoAfter = kMs(v); },
     "fault: send each received byte back MS ms later, at line pace, and hold replies back "
     "as long"},
    {"--inject-after-purge", "HEX", 1, kMaxFillerBytes,
     [](SimCommandLine& l, Bytes v) { l.device.faults.injectAfterPurge = std::move(v); },
     "fault: send these bytes 1 ms after each purge of the port"},
}};

// The range in the option's row is not enough for a rate: 5000 lies between 4800 and 115200 but is
// refused here.
bool IsTableRate(long long rate) {
    return std::ranges::find(kBaudTable, rate, &BaudEntry::rate) != kBaudTable.end();
}

// invalid_argument for anything but a whole decimal number, result_out_of_range for one
// beyond long long.
std::errc ParseNumber(std::string_view text, long long& value) {
    // from_chars takes no leading blank and no plus sign, but does take a minus, so "-1" gets
    // through to the range check of the caller.
    const char* end = text.data() + text.size();
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    // A number followed by other text counts as success for from_chars: "12x" gives 12 with stop
    // at the x.
    if (fault == std::errc{} && stop != end)
        return std::errc::invalid_argument;
    return fault;
}

// Two hex digits a byte; blanks anywhere are ignored.
bool ParseBytesValue(const Option& option, std::string_view text, SimCommandLine& line,
                     std::string& error) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEFabcdef";
    const std::string name(option.name);
    std::string digits;
    for (const char c : text) {
        // Only the space is skipped; a tab is reported as a wrong character. Pairs are formed
        // after the blanks are gone, so "F 0 01" is read as F0 01.
        if (c == ' ')
            continue;
        if (kHexDigits.find(c) == std::string_view::npos) {
            error = name + " needs hex bytes such as \"F0 01 06 05 00 FC\", not '" +
                    std::string(text) + "'";
            return false;
        }
        digits += c;
    }
    if (digits.size() % 2 != 0) {
        error = name + " needs two hex digits a byte, not '" + std::string(text) + "'";
        return false;
    }
    // Empty or all-blank text passes the even-digits check with a count of 0; the row's minimum of
    // 1 is what refuses it.
    const auto count = static_cast<long long>(digits.size() / 2);
    if (count < option.min || count > option.max) {
        error = name + " takes " + std::to_string(option.min) + " to " +
                std::to_string(option.max) + " bytes, not " + std::to_string(count);
        return false;
    }
    Bytes bytes(static_cast<std::size_t>(count));
    // The results of from_chars need no check: each pair holds two hex digits by now, and its
    // value is at most FF.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::from_chars(digits.data() + 2 * i, digits.data() + 2 * i + 2, bytes[i], 16);
    std::get<BytesSetter>(option.set)(line, std::move(bytes));
    return true;
}

bool ParseNumberValue(const Option& option, std::string_view text, SimCommandLine& line,
                      std::string& error) {
    const std::string name(option.name);
    long long value = 0;
    const std::errc fault = ParseNumber(text, value);
    // Tested first, so that the messages about rates and ranges below are given only for text that
    // starts as a number.
    if (fault == std::errc::invalid_argument) {
        error = name + " needs a decimal number, not '" + std::string(text) + "'";
        return false;
    }
    // The device knows only the rates of its baud table.
    if (option.name == "--rate" && (fault != std::errc{} || !IsTableRate(value))) {
        error = "--rate must be one of 4800, 9600, 14400, 19200, 38400, 57600, 115200, not " +
                std::string(text);
        return false;
    }
    // The fault has to be tested as well as the value: on overflow from_chars leaves the value at
    // 0, which many rows would accept. The message quotes the text for the same reason.
    if (fault != std::errc{} || value < option.min || value > option.max) {
        error = name + " must be " + std::to_string(option.min) + " to " +
                std::to_string(option.max) + ", not " + std::string(text);
        return false;
    }
    // The setters narrow the value with plain casts and rely on the check above; 0 to 255 for
    // --id, for example, fits its uint8_t.
    std::get<NumberSetter>(option.set)(line, value);
    return true;
}

bool ParseValue(const Option& option, std::string_view text, SimCommandLine& line,
                std::string& error) {
    if (std::holds_alternative<BytesSetter>(option.set))
        return ParseBytesValue(option, text, line, error);
    return ParseNumberValue(option, text, line, error);
}

} // namespace

// Arguments take effect from left to right, so a repeated option keeps its last value. After a
// failure the line holds whatever was set before the bad argument. Help and version only set a
// flag, and a later mistake still makes the whole parse fail.
bool ParseSimCommandLine(std::span<const char* const> args, SimCommandLine& line,
                         std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i] == nullptr ? "" : args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        if (arg == "--version") {
            line.version = true;
            continue;
        }
        const bool isLink = arg == "--link";
        // For --link this finds no row and yields end(), so the iterator may be dereferenced only
        // when isLink is false; the conditions below test isLink first.
        const auto option = std::ranges::find(kOptions, arg, &Option::name);
        if (!isLink && option == kOptions.end()) {
            error = "unknown option '" + std::string(arg) + "' (see --help)";
            return false;
        }
        const bool takesValue = isLink || !option->valueName.empty();
        if (!takesValue) {
            std::get<NumberSetter>(option->set)(line, 0);
            continue;
        }
        // Whatever follows is taken as the value, even if it looks like an option: "--rate
        // --silent" fails with "--silent" as a bad number.
        if (i + 1 >= args.size() || args[i + 1] == nullptr) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        const std::string_view value = args[++i];
        if (isLink) {
            // An empty link stands for no link at all, so accepting one would quietly publish
            // nothing.
            if (value.empty()) {
                error = "--link needs a path";
                return false;
            }
            line.link = value;
        } else if (!ParseValue(*option, value, line, error)) {
            return false;
        }
    }
    return true;
}

namespace {

// Pads the left part to the help column, keeping at least one blank when it is too long. The
// longest one, "  --inject-after-purge HEX", has 26 characters, so its help starts right at column
// 27 like the others.
std::string UsageLine(std::string left, std::string_view help) {
    constexpr std::size_t kHelpColumn = 27;
    left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
    return left + std::string(help) + "\n";
}

} // namespace

std::string SimUsage() {
    std::string text =
        "Usage: zarq-sim [--link PATH] [options]\n"
        "\n"
        "A simulated ZARQ voice controller on a pseudo-terminal. It answers the probe,\n"
        "configuration reads and writes, playback and work-control commands in the plain\n"
        "protocol and in Modbus RTU, but only while the port is set to its active rate.\n"
        "A written rate or device ID takes effect after a power cycle: kill -USR1 <pid>.\n"
        "Each request and what the device did is logged on standard output. Ends on\n"
        "SIGINT or SIGTERM and removes its link, and the link's folder when it made it.\n"
        "\n"
        "Options:\n";
    text += UsageLine("  --link PATH", "publish the port as this symbolic link");
    // The empty left part makes this a continuation of the help for --link.
    text += UsageLine("", "(/tmp/zarq/COM1 for ORVANTIS_PORT_DIR=/tmp/zarq)");
    // Options handled outside the table have to be listed by hand, before and after this loop.
    for (const Option& option : kOptions) {
        std::string left = "  " + std::string(option.name);
        if (!option.valueName.empty())
            left += " " + std::string(option.valueName);
        text += UsageLine(std::move(left), option.help);
    }
    text += UsageLine("  --help", "this text");
    text += UsageLine("  --version", "print the version and exit");
    return text;
}

// Adds no line break after the notice, since main prints the text through PrintLine, which ends it
// with one.
std::string SimVersion() {
    return std::string("zarq-sim ") + ORVANTIS_VERSION + "\n" + kProgramNotice;
}
