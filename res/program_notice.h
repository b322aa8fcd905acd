#pragma once
// The notice every program of ORVANTIS gives after its name and version (--version), as the
// GNU General Public License asks of an interactive program. Its lines end in a line break,
// all but the last.
inline constexpr char kProgramNotice[] =
    "Copyright (C) 2026 The ORVANTIS developers\n"
    "This program comes with ABSOLUTELY NO WARRANTY. It is free software: you are\n"
    "welcome to redistribute and change it under the GNU General Public License,\n"
    "version 3 or (at your option) any later version (GPL-3.0-or-later).\n"
    "Source code: https://orvantis.org";
