#pragma once
// The command line of zarqctl: global options, then one command with its arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DeviceCommand;

enum class Action { Ports, Scan, DeviceCommand, ConfigRead, ConfigWrite, Run, Wait };

struct Invocation {
    std::string port;        // --port: "COM3" (given in any case) or a path; empty: the only one
    std::optional<int> rate; // --rate; nothing: the probe scan finds it
    uint8_t address = 1;     // --address
    bool addressGiven = false;
    bool modbus = false;
    bool json = false;
    std::optional<std::string> logFile; // --log; nothing: none
    Action action = Action::Ports;
    const DeviceCommand* command = nullptr; // Action::DeviceCommand: its row
    std::string segments;                   // play and loop: the numbers, blank-separated
    std::string configFile;                 // config write: the file, "-" for standard input
    bool verify = true;                     // config write without --no-verify
    std::optional<uint8_t> configId;        // config write --id: the ID written instead
    std::optional<std::string> backupDir;   // config read and write --backup
    std::string runFile;                    // run: the file, "-" for standard input
    bool keepGoing = false;                 // run --keep-going
    int waitMs = 0;                         // wait, in a run
};

struct ParsedCommandLine {
    std::optional<Invocation> invocation; // what to run; nothing when parsing ended it
    int exitStatus = 0;                   // when there is nothing to run
};

// Parses the arguments. --help, --version and usage errors are printed here (a usage error
// as one line on standard error) and end with nothing to run.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// One line of a run file, by the same grammar, with `run`'s own options as its defaults: a
// command with its arguments, --address and --modbus, or "wait MS". What the line asks, or
// nothing with the one-line reason: also for what has no place in a run (another port, rate,
// run or scan, standard input).
struct RunLine {
    std::optional<Invocation> invocation;
    std::string error;
};
RunLine ParseRunLine(const std::vector<std::string>& words, const Invocation& run);
