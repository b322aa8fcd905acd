#pragma once
// Texts that end the program before its window: --help, --version, a usage error and a log
// file that cannot be opened. On Linux they go to standard output or standard error.
// orvantis.exe is a window program without a console of its own: there a text goes to the
// standard handle the program was given (a file or pipe it was redirected to, a console),
// else to the console of the program that started it (cmd, PowerShell), else into a message
// box titled with the application's title.

#include "app/language.h"

#include <QString>

enum class OutputKind {
    Information, // standard output; a box with the information icon
    Error,       // standard error after "orvantis: "; a box with the error icon
};

// Shows `text` (ending in a line break); the box's button speaks `language`. Empty when it
// arrived, else the system's words for why not (a full disk).
QString ShowProgramOutput(OutputKind kind, const QString& text, UiLanguage language);
