#pragma once
// Whether the window system that Qt will use can be reached, asked before QApplication
// exists: Qt's X11 and Wayland platforms abort the process when they cannot connect.

#include <string>

// Empty when a display is reachable or the platform needs none (QT_QPA_PLATFORM=offscreen,
// minimal, vnc, ...); otherwise one line that names the problem.
std::string DisplayProblem();
