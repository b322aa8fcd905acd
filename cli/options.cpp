#include "cli/options.h"

#include "cli/output.h"
#include "link/com_names.h"
#include "protocol/config_block.h"
#include "protocol/device_commands.h"
#include "protocol/segment_list.h"
#include "protocol/text_number.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <string_view>
#include <vector>

namespace {

struct CommandHelp {
    std::string_view name; // as in kDeviceCommands
    std::string_view help;
};

constexpr std::array<CommandHelp, 15> kCommandHelp{{
    {"play", "play segments N... (1-128; several go in one plain frame)"},
    {"loop", "play segment N in a loop"},
    {"stop-loop", "stop the loop play"},
    {"volume-up", "turn the volume up"},
    {"volume-down", "turn the volume down"},
    {"prev", "play the previous segment"},
    {"next", "play the next segment"},
    {"pause", "pause playback"},
    {"stop", "stop playback"},
    {"rs485-on", "switch RS-485 communication on"},
    {"rs485-off", "switch RS-485 communication off"},
    {"mp3-on", "switch MP3 playback on"},
    {"mp3-off", "switch MP3 playback off"},
    {"spare1", "send spare command 1"},
    {"spare2", "send spare command 2"},
}};

constexpr std::string_view kFooter =
    "Without --rate the port is opened at 9600, 4800, 14400, 19200, 38400, 57600 and\n"
    "115200 bit/s in turn until the device answers the probe. The configuration is\n"
    "always exchanged in plain frames at address 0.\n"
    "\n"
    "Exit status: 0 done, 1 usage or invalid input, 2 the port cannot be opened,\n"
    "3 no device answered the scan, 4 no valid reply, 5 the read-back differs.\n"
    "See zarqctl(1) for the JSON of the configuration.";

std::string_view HelpOf(std::string_view name) {
    const auto row = std::ranges::find(kCommandHelp, name, &CommandHelp::name);
    return row == kCommandHelp.end() ? std::string_view{} : row->help;
}

// A check of one argument's text: empty when it passes, else what it must be.
CLI::Validator Check(std::function<bool(const std::string&)> passes, std::string mustBe) {
    return CLI::Validator(
        [passes = std::move(passes), mustBe](std::string& text) -> std::string {
            return passes(text) ? std::string() : "must be " + mustBe + ", not '" + text + "'";
        },
        "", "");
}

std::optional<int> TableRate(const std::string& text) {
    const std::optional<int> rate = ParseWholeNumber(text, 0, INT_MAX);
    return rate && BaudCodeFromRate(*rate) ? rate : std::nullopt;
}

std::optional<int> Segment(const std::string& text) {
    return ParseWholeNumber(text, kFirstSegment, kLastSegment);
}

bool IsPortName(const std::string& text) {
    return ComPortNumber(text) != 0 || text.find('/') != std::string::npos;
}

// The numbers as the segment field would hold them.
std::string SegmentText(const std::vector<std::string>& numbers) {
    std::string text;
    for (const std::string& number : numbers) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(*Segment(number));
    }
    return text;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app("zarqctl: the ZARQ voice controller from the command line.", "zarqctl");
    app.set_version_flag("--version", std::string("zarqctl ") + ORVANTIS_VERSION,
                         "print the version and exit");
    app.set_help_flag("-h,--help", "print this help and exit");
    app.require_subcommand(1, 1);
    // Global options may also follow the command.
    app.fallthrough();
    app.footer(std::string(kFooter));
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("Subcommands", "Commands");

    Invocation invocation;
    std::string rateText;
    std::string addressText;
    app.add_option("--port", invocation.port,
                   "COM1-COM29 or a device path (default: the only port that can be opened)")
        ->type_name("PORT")
        ->check(Check(IsPortName, "COM1 to COM29 or a device path"));
    app.add_option("--rate", rateText, "open the port at BPS instead of scanning for the rate")
        ->type_name("BPS")
        ->check(Check([](const std::string& t) { return TableRate(t).has_value(); },
                      "one of " + TableRates()));
    bool scan = false;
    app.add_flag("--scan", scan, "find the rate by the probe scan (the default)");
    app.add_option("--address", addressText, "the address of the commands, 0-255 (default 1)")
        ->type_name("N")
        ->check(Check([](const std::string& t) { return ParseDeviceId(t).has_value(); },
                      "a whole number from 0 to 255"));
    app.add_flag("--modbus", invocation.modbus, "send the commands in Modbus RTU");
    app.add_flag("--json", invocation.json, "print one JSON object");
    app.add_option("--log", invocation.logFile, "append every request and reply to FILE")
        ->type_name("FILE");

    CLI::App* ports = app.add_subcommand(
        "ports", "list COM1-COM29 with their devices, and why a port cannot be opened");
    CLI::App* scanCommand = app.add_subcommand("scan", "find the device; print the port and rate");

    std::vector<std::string> segments;
    std::string loopSegment;
    std::vector<std::pair<CLI::App*, const DeviceCommand*>> commands;
    for (const DeviceCommand& row : kDeviceCommands) {
        CLI::App* command = app.add_subcommand(row.name, std::string(HelpOf(row.name)));
        commands.emplace_back(command, &row);
        const CLI::Validator segment =
            Check([](const std::string& t) { return Segment(t).has_value(); },
                  "a segment number from 1 to 128");
        if (row.payload == CommandPayload::SegmentList)
            command->add_option("N", segments, "segment numbers, 1-128")
                ->required()
                ->type_name("")
                ->check(segment);
        else if (row.payload == CommandPayload::FirstNumber)
            command->add_option("N", loopSegment, "segment number, 1-128")
                ->required()
                ->type_name("")
                ->check(segment);
    }

    CLI::App* config = app.add_subcommand("config", "read or write the stored configuration");
    config->require_subcommand(1, 1);
    CLI::App* configRead = config->add_subcommand("read", "print the stored configuration as JSON");
    CLI::App* configWrite = config->add_subcommand(
        "write", "write the configuration of a JSON file, then read it back and compare");
    configWrite->add_option("FILE", invocation.configFile, "the JSON file, - for standard input")
        ->required()
        ->type_name("");
    bool noVerify = false;
    configWrite->add_flag("--no-verify", noVerify, "do not read the configuration back");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return {std::nullopt, app.exit(done)};
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, Fail(kExitUsage, std::string(error.what()) + " (see --help)")};
    }

    if (scan && !rateText.empty())
        return {std::nullopt, Fail(kExitUsage, "--rate and --scan exclude each other")};
    if (!rateText.empty())
        invocation.rate = TableRate(rateText);
    if (!addressText.empty())
        invocation.address = *ParseDeviceId(addressText);
    invocation.verify = !noVerify;
    if (ports->parsed())
        invocation.action = Action::Ports;
    else if (scanCommand->parsed())
        invocation.action = Action::Scan;
    else if (configRead->parsed())
        invocation.action = Action::ConfigRead;
    else if (configWrite->parsed())
        invocation.action = Action::ConfigWrite;
    for (const auto& [command, row] : commands) {
        if (!command->parsed())
            continue;
        invocation.action = Action::DeviceCommand;
        invocation.command = row;
    }
    if (invocation.command != nullptr &&
        invocation.command->payload == CommandPayload::SegmentList) {
        if (segments.size() > kMaxSegments)
            return {std::nullopt,
                    Fail(kExitUsage, "play takes at most " + std::to_string(kMaxSegments) +
                                         " segments, the most one frame holds")};
        // A Modbus write carries one register value.
        if (invocation.modbus && segments.size() > 1)
            return {std::nullopt, Fail(kExitUsage, "with --modbus, play takes one segment")};
        invocation.segments = SegmentText(segments);
    } else if (invocation.command != nullptr &&
               invocation.command->payload == CommandPayload::FirstNumber) {
        invocation.segments = SegmentText({loopSegment});
    }
    return {invocation, kExitDone};
}
