#pragma once
// The program's command line. It is read before any connection to a window system exists,
// so that --help and --version work without a display.

#include "app/language.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the options asked for; an option that carries a value adds its member here.
struct CommandLine {
    std::optional<QString> logFile;     // --log: append the traffic log to this file
    std::optional<UiLanguage> language; // --lang: instead of the locale's
};

struct CommandLineOutcome {
    CommandLine line;
    // Set when the program ends here: 0 after --help or --version (shown as program_output.h
    // says; 1 when that output could not be written), 2 after a usage error (shown likewise,
    // as an error).
    std::optional<int> exitStatus;
};

// The arguments with the program name first, as main() gets them.
CommandLineOutcome ParseCommandLine(const QStringList& arguments);

// The version, from the build.
QString ProgramVersion();
