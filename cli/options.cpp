/*
 * Defines the command grammar with CLI11 and turns the arguments into a checked Invocation. The
 * same grammar serves the program's own command line and the lines of a run file. CLI11 writes
 * what it reads into a Parsed, checking each argument by itself; Interpret then checks the
 * combinations and converts the texts to numbers. Those conversions rely on the earlier checks
 * having passed, so parsing must come first. Errors on the command line are printed at once, while
 * those of a run line are returned as text for the caller to report.
 */
#include "cli/options.h"

#include "cli/output.h"
#include "cli/ports.h"
#include "cli/unknown_command.h"
#include "link/com_names.h"
#include "link/network_name.h"
#include "profile/config_json.h"
#include "protocol/config_block.h"
#include "protocol/device_commands.h"
#include "protocol/segment_list.h"
#include "protocol/text_number.h"
#include "res/program_notice.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kPlayback = "Playback commands";
constexpr const char* kWorkControl = "Work-control commands";

// Help text only. The commands themselves come from kDeviceCommands and are matched to these rows
// by name.
struct CommandHelp {
    std::string_view name; // as in kDeviceCommands
    const char* group;
    std::string_view help;
};

// The names must match kDeviceCommands exactly. A command without a row here still works, but is
// listed among the playback commands with an empty help text.
constexpr std::array<CommandHelp, 15> kCommandHelp{{
    {"play", kPlayback, "play segments N... (1-128; several go in one plain frame)"},
    {"loop", kPlayback, "play segment N in a loop"},
    {"stop-loop", kPlayback, "stop the loop play"},
    {"volume-up", kPlayback, "turn the volume up"},
    {"volume-down", kPlayback, "turn the volume down"},
    {"prev", kPlayback, "play the previous segment"},
    {"next", kPlayback, "play the next segment"},
    {"pause", kPlayback, "pause playback"},
    {"stop", kPlayback, "stop playback"},
    {"rs485-on", kWorkControl, "switch RS-485 communication on"},
    {"rs485-off", kWorkControl, "switch RS-485 communication off"},
    {"mp3-on", kWorkControl, "switch MP3 playback on"},
    {"mp3-off", kWorkControl, "switch MP3 playback off"},
    {"spare1", kWorkControl, "send spare command 1"},
    {"spare2", kWorkControl, "send spare command 2"},
}};

// The scan rates come from ScanRates(), but the exit statuses are written out by hand and must be
// kept in step with the kExit constants.
std::string Footer() {
    return "Without --rate the port is opened at each of these rates in turn until the\n"
           "device answers the probe: " +
           ScanRates() +
           " bit/s.\n"
           "The configuration is always exchanged in plain frames at address 0.\n"
           "A run file holds one command a line, as on this command line, and \"wait MS\".\n"
           "\n"
           "Exit status: 0 done, 1 usage or invalid input, 2 the port cannot be opened,\n"
           "3 no device answered the scan, 4 no valid reply, 5 the read-back differs.\n"
           "See zarqctl(1) for the JSON of the configuration.";
}

const CommandHelp& HelpOf(std::string_view name) {
    // Static because the function returns a reference, which must stay valid after it returns.
    static constexpr CommandHelp kNone{"", kPlayback, ""};
    const auto row = std::ranges::find(kCommandHelp, name, &CommandHelp::name);
    return row == kCommandHelp.end() ? kNone : *row;
}

// A check of one argument's text: empty when it passes, else what it must be.
CLI::Validator Check(std::function<bool(const std::string&)> passes, std::string mustBe) {
    // CLI11 takes an empty string as a pass and any other text as the error message. The two empty
    // strings leave the validator without a description or name of its own.
    return CLI::Validator(
        [passes = std::move(passes), mustBe](std::string& text) -> std::string {
            return passes(text) ? std::string() : "must be " + mustBe + ", not '" + text + "'";
        },
        "", "");
}

// A number alone is not enough: a rate passes only if it has a baud code, so a whole number
// outside the table is refused like a word.
std::optional<int> TableRate(const std::string& text) {
    const std::optional<int> rate = ParseWholeNumber(text, 0, INT_MAX);
    return rate && BaudCodeFromRate(*rate) ? rate : std::nullopt;
}

// One argument is one segment, by the segment field's own rule.
std::optional<int> Segment(const std::string& text) {
    const std::optional<Bytes> segments = ParseSegmentList(text);
    // The list parser accepts several numbers, so a single argument that holds two, such as a
    // quoted "3 5", must be turned away here.
    if (!segments || segments->size() != 1)
        return std::nullopt;
    return segments->front();
}

// A COM name, a device path or a network address; the reason when it is none.
std::string PortNameError(const std::string& text) {
    // Goes before the path test: an address contains slashes, and a malformed one could otherwise
    // pass as a device path.
    if (IsNetworkPortName(text)) {
        const NetworkNameError error = ParseNetworkPortName(text).error;
        if (error == NetworkNameError::None)
            return {};
        return "'" + text + "' is no network address: " + NetworkNameErrorText(error);
    }
    // Checks the form only; whether such a port exists shows when it is opened. A COM name in any
    // case passes, since it is normalised before its number is taken.
    if (ComPortNumber(PortNameInAnyCase(text)) != 0 ||
        text.find_first_of(kPathSeparators) != std::string::npos)
        return {};
    return "must be " + ComRangeText() +
           ", a device path, rfc2217://HOST:PORT or tcp://HOST:PORT, not '" + text + "'";
}

// What `ports` lists: COM1-COM29, and where names go further (Windows) the system's others.
std::string PortsHelp() {
    return "list " + ComNamesUpTo(kLastTriedComPort) +
           (kLastComPort > kLastTriedComPort ? " and the system's other COM ports" : "") +
           " with their devices, and why a port cannot be opened";
}

// The numbers as the segment field would hold them.
std::string SegmentText(const std::vector<std::string>& numbers) {
    // Joins the numbers with single blanks: the arguments 3 and 12 become "3 12". Each text must
    // already have passed the segment check, because the result of Segment is dereferenced
    // untested.
    std::string text;
    for (const std::string& number : numbers) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(*Segment(number));
    }
    return text;
}

// What the parser fills in before it is checked and turned into an Invocation.
struct Parsed {
    // The parser fills some of these fields directly, such as the port, the log file and the JSON
    // flag. Values that need converting wait as text in the members below, where an empty string
    // means the option was not given.
    Invocation invocation;
    std::string rate;
    std::string address;
    bool scan = false;
    bool noVerify = false;
    std::vector<std::string> segments;
    std::string loopSegment;
    std::string configId;
    std::string waitMs;
    // The subcommands and what they stand for.
    std::vector<std::pair<CLI::App*, Action>> actions;
    // The App pointers here and in `actions` belong to the CLI::App that was built, so both lists
    // are of use only while it lives.
    std::vector<std::pair<CLI::App*, const DeviceCommand*>> commands;
};

// CLI11 keeps references to the members bound here and writes to them during the parse, so
// `parsed` must stay in place until the parse is over.
void AddOptions(CLI::App& app, Parsed& parsed) {
    app.add_option("--port", parsed.invocation.port,
                   ComNamesUpTo(kLastComPort) +
                       ", a device path, or a serial device server as "
                       "rfc2217://HOST:PORT or tcp://HOST:PORT (default: the only port that can "
                       "be opened)")
        ->type_name("PORT")
        ->check(CLI::Validator([](std::string& text) { return PortNameError(text); }, "", ""));
    app.add_option("--rate", parsed.rate, "open the port at BPS instead of scanning for the rate")
        ->type_name("BPS")
        ->check(Check([](const std::string& t) { return TableRate(t).has_value(); },
                      "one of " + TableRates()));
    // Asks for what happens anyway without --rate; its only effect is the refusal when both are
    // given.
    app.add_flag("--scan", parsed.scan, "find the rate by the probe scan (the default)");
    app.add_option("--address", parsed.address, "the address of the commands, 0-255 (default 1)")
        ->type_name("N")
        ->check(Check([](const std::string& t) { return ParseDeviceId(t).has_value(); },
                      "a whole number from 0 to 255"));
    app.add_flag("--modbus", parsed.invocation.modbus, "send the commands in Modbus RTU");
    app.add_flag("--json", parsed.invocation.json, "print one JSON object (with run, one a line)");
    app.add_option("--log", parsed.invocation.logFile,
                   "append the traffic log (opens, requests, replies, closes) to FILE")
        ->type_name("FILE");
}

// The longest wait of a run line: an hour.
constexpr int kLongestWait = 3600000;

// `runLine`: the commands of a line of a run file, which has "wait" too.
void AddCommands(CLI::App& app, Parsed& parsed, bool runLine) {
    constexpr const char* kPortCommands = "Port commands";
    parsed.actions.emplace_back(
        app.add_subcommand("ports", PortsHelp())
            ->group(kPortCommands),
        Action::Ports);
    parsed.actions.emplace_back(
        app.add_subcommand("scan", "find the device; print the port and rate")
            ->group(kPortCommands),
        Action::Scan);
    const CLI::Validator segment =
        Check([](const std::string& t) { return Segment(t).has_value(); },
              "a segment number from 1 to 128");
    // Each row of kDeviceCommands becomes a subcommand, and its payload decides the arguments: a
    // list of segments, exactly one, or none. The loop variable must stay a reference, because the
    // address of the row is stored and used after the loop.
    for (const DeviceCommand& row : kDeviceCommands) {
        const CommandHelp& help = HelpOf(row.name);
        CLI::App* command = app.add_subcommand(row.name, std::string(help.help))->group(help.group);
        parsed.commands.emplace_back(command, &row);
        if (row.payload == CommandPayload::SegmentList)
            command->add_option("N", parsed.segments, "segment numbers, 1-128")
                ->required()
                ->type_name("")
                ->check(segment);
        else if (row.payload == CommandPayload::FirstNumber)
            command->add_option("N", parsed.loopSegment, "segment number, 1-128")
                ->required()
                ->type_name("")
                ->check(segment);
    }
    CLI::App* config =
        app.add_subcommand("config", "read | write FILE: the stored configuration as JSON")
            ->group("Configuration");
    // Exactly one of read and write must follow, so `config` itself needs no entry in the list of
    // actions.
    config->require_subcommand(1, 1);
    // Read and write share one destination for --backup; only one of them can be parsed, so they
    // cannot overwrite each other.
    const auto backup = [&parsed](CLI::App* command, const char* help) {
        command->add_option("--backup", parsed.invocation.backupDir, help)->type_name("DIR");
    };
    CLI::App* read = config->add_subcommand("read", "print the stored configuration as JSON");
    backup(read, "also keep it as a file in DIR, named by the time and the unit's ID");
    parsed.actions.emplace_back(read, Action::ConfigRead);
    CLI::App* write = config->add_subcommand(
        "write", "write the configuration of a JSON file, then read it back and compare");
    write->add_option("FILE", parsed.invocation.configFile, "the JSON file, - for standard input")
        ->required()
        ->type_name("");
    // Stored as the negative and turned round in Interpret, so verifying stays the default.
    write->add_flag("--no-verify", parsed.noVerify, "do not read the configuration back");
    write->add_option("--id", parsed.configId, "write device ID N instead of the file's (0-255)")
        ->type_name("N")
        ->check(Check([](const std::string& t) { return ParseDeviceId(t).has_value(); },
                      "a whole number from 0 to 255"));
    backup(write, "first read the unit's configuration and keep it as a file in DIR");
    parsed.actions.emplace_back(write, Action::ConfigWrite);

    CLI::App* run = app.add_subcommand(
        "run", "run the commands of FILE, one a line, on one open port (see zarqctl(1))");
    run->group("Runs");
    run->add_option("FILE", parsed.invocation.runFile, "the file of commands, - for standard input")
        ->required()
        ->type_name("");
    run->add_flag("--keep-going", parsed.invocation.keepGoing, "go on after a command that failed");
    parsed.actions.emplace_back(run, Action::Run);
    // `run` is known to both grammars, and ParseRunLine refuses it with a message of its own.
    // `wait` exists only in a run line; on the program's command line it is an unknown command.
    if (!runLine)
        return;
    CLI::App* wait = app.add_subcommand("wait", "wait MS milliseconds");
    // The limit in this help text is typed out, so it has to change together with kLongestWait.
    wait->add_option("MS", parsed.waitMs, "milliseconds, 0-3600000")
        ->required()
        ->type_name("")
        ->check(Check(
            [](const std::string& t) { return ParseWholeNumber(t, 0, kLongestWait).has_value(); },
            "a whole number of milliseconds from 0 to " + std::to_string(kLongestWait)));
    parsed.actions.emplace_back(wait, Action::Wait);
}

// The checks that span options and arguments; a message when they fail.
std::optional<std::string> Interpret(Parsed& parsed) {
    Invocation& invocation = parsed.invocation;
    if (parsed.scan && !parsed.rate.empty())
        return "--rate and --scan exclude each other";
    // RFC 2217 passes, as that protocol can set the rate at the server. With no --port the name is
    // empty and this test does not apply.
    if (!parsed.rate.empty() && IsNetworkPortName(invocation.port) &&
        ParseNetworkPortName(invocation.port).address.protocol == NetworkProtocol::RawTcp)
        return "--rate has no meaning on a raw TCP port: the server sets the line's rate (use "
               "rfc2217:// for a server that lets the tool set it)";
    if (!parsed.rate.empty())
        invocation.rate = TableRate(parsed.rate);
    invocation.port = PortNameInAnyCase(invocation.port);
    // The dereference relies on the option's check, which accepted the text with the same
    // function. An absent option leaves the default address 1.
    if (!parsed.address.empty())
        invocation.address = *ParseDeviceId(parsed.address);
    // Recorded separately because an explicit --address 1 looks the same as the default, and a run
    // line must know whether to take over the run's address.
    invocation.addressGiven = !parsed.address.empty();
    invocation.verify = !parsed.noVerify;
    if (!parsed.configId.empty())
        invocation.configId = ParseDeviceId(parsed.configId);
    if (!parsed.waitMs.empty())
        invocation.waitMs = *ParseWholeNumber(parsed.waitMs, 0, kLongestWait);
    // The grammar demands exactly one command, so at most one entry matches across this list and
    // the next.
    for (const auto& [command, action] : parsed.actions)
        if (command->parsed())
            invocation.action = action;
    for (const auto& [command, row] : parsed.commands) {
        if (command->parsed()) {
            invocation.action = Action::DeviceCommand;
            invocation.command = row;
        }
    }
    // The rest concerns segments, which only device commands have.
    if (invocation.command == nullptr)
        return std::nullopt;
    // The loop number goes through the same text form as a play list, so both reach the command in
    // `segments`.
    if (invocation.command->payload == CommandPayload::FirstNumber)
        invocation.segments = SegmentText({parsed.loopSegment});
    if (invocation.command->payload != CommandPayload::SegmentList)
        return std::nullopt;
    // The parser sets no upper limit on the list, so the count is checked here, before the text is
    // built.
    if (parsed.segments.size() > kMaxSegments)
        return "play takes at most " + std::to_string(kMaxSegments) +
               " segments, the most one frame holds";
    // A Modbus write carries one register value.
    if (invocation.modbus && parsed.segments.size() > 1)
        return "with --modbus, play takes one segment";
    invocation.segments = SegmentText(parsed.segments);
    return std::nullopt;
}

} // namespace

namespace {

void BuildApp(CLI::App& app, Parsed& parsed, bool runLine) {
    // The settings made here must precede AddCommands: CLI11 subcommands copy them from their
    // parent when they are created, so a later change would not reach them.
    app.set_help_flag("-h,--help", "print this help and exit");
    app.require_subcommand(1, 1);
    // On Windows CLI11 would take "/name" for an option; paths are paths there as here.
    app.allow_windows_style_options(false);
    // Global options may also follow the command.
    app.fallthrough();
    AddOptions(app, parsed);
    AddCommands(app, parsed, runLine);
}

// The message of a parse that failed.
std::string ParseErrorText(const CLI::App& app, const CLI::ParseError& error, int argc,
                           const char* const* argv) {
    // A mistyped command leaves the parser asking for one; the word itself says more.
    const std::optional<std::string> unknown = UnknownCommandMessage(app, argc, argv);
    // Falls back to the parser's own message when no unknown command is found, for example for a
    // missing argument or a failed check.
    return unknown ? *unknown : std::string(error.what()) + " (see --help)";
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app("zarqctl: the ZARQ voice controller from the command line.", "zarqctl");
    app.set_version_flag("--version",
                         std::string("zarqctl ") + ORVANTIS_VERSION + "\n" + kProgramNotice,
                         "print the version and exit");
    // Set before BuildApp, so that the subcommands inherit the footer and their --help shows the
    // exit statuses too.
    app.footer(Footer());
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    Parsed parsed;
    BuildApp(app, parsed, false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        // This handler must come first, because CLI11 derives Success from ParseError. It covers
        // --help and --version: exit() prints the text and returns the status.
        return {std::nullopt, app.exit(done)};
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, Fail(kExitUsage, ParseErrorText(app, error, argc, argv))};
    }
    // Runs only after a successful parse, as it dereferences values that the argument checks have
    // accepted.
    if (const std::optional<std::string> wrong = Interpret(parsed))
        return {std::nullopt, Fail(kExitUsage, *wrong)};
    return {parsed.invocation, kExitDone};
}

RunLine ParseRunLine(const std::vector<std::string>& words, const Invocation& run) {
    CLI::App app("", "zarqctl");
    Parsed parsed;
    BuildApp(app, parsed, true);
    // CLI11 skips the first entry as the program name, so the line's words start at index 1. The
    // pointers refer into `words`, which must not change while they are in use.
    std::vector<const char*> argv{"zarqctl"};
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    const int argc = static_cast<int>(argv.size());
    try {
        app.parse(argc, argv.data());
    } catch (const CLI::Success&) {
        // Only --help can lead here, since this grammar sets no version flag; --version is an
        // unknown option in a run line.
        return {std::nullopt, "--help has no place in a run file"};
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, ParseErrorText(app, error, argc, argv.data())};
    }
    // Merged before Interpret so that its rule on Modbus sees the run's setting: under run
    // --modbus, the line "play 3 5" is refused. A line can switch Modbus on for itself but cannot
    // switch it off.
    parsed.invocation.modbus = parsed.invocation.modbus || run.modbus;
    if (const std::optional<std::string> wrong = Interpret(parsed))
        return {std::nullopt, *wrong};
    // The run opens one port, at one rate, and prints one way.
    for (const char* option : {"--port", "--rate", "--scan", "--json", "--log"})
        if (app.count(option) > 0)
            return {std::nullopt,
                    std::string(option) + " has no place in a run file: give it to run itself"};
    Invocation line = parsed.invocation;
    // These commands stay in the grammar so that the user learns they are not allowed here, rather
    // than that they are unknown.
    for (const char* command : {"ports", "scan", "run"})
        if (app.got_subcommand(command))
            return {std::nullopt, std::string("'") + command + "' has no place in a run file"};
    // Refused even when the run file itself is a named file, so the rule does not depend on how
    // the run was started.
    if (line.action == Action::ConfigWrite && line.configFile == "-")
        return {std::nullopt, "a run file reads no standard input: name the configuration file"};
    // Port, rate and output form always come from the run. What belongs to the command, such as
    // its segments, --backup or --no-verify, stays as the line gave it.
    line.port = run.port;
    line.rate = run.rate;
    line.json = run.json;
    // The log is opened once for the whole run, so a line carries none.
    line.logFile.reset();
    // The line's own address wins. With run --address 5, the line "stop" goes to 5 and "stop
    // --address 9" goes to 9. The flag is copied too, so an address given to the run still counts
    // as given.
    if (!line.addressGiven) {
        line.address = run.address;
        line.addressGiven = run.addressGiven;
    }
    return {line, {}};
}
