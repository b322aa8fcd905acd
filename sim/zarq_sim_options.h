#pragma once
// Command line of zarq-sim.

#include "sim/zarq_device.h"

#include <span>
#include <string>

struct SimCommandLine {
    std::string link; // symbolic link to publish the port under; empty: none
    ZarqOptions device;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. False with a message for the user in
// `error` when an option is unknown, lacks its value or has a value out of range.
bool ParseSimCommandLine(std::span<const char* const> args, SimCommandLine& line,
                         std::string& error);

// The text of --help.
std::string SimUsage();

// The text of --version: "zarq-sim 1.2.3", then the licence notice.
std::string SimVersion();
