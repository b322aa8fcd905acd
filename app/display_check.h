#pragma once
// Whether the window system that Qt will use can be reached. Qt's X11 and Wayland platforms
// end the process (abort, after lines of their own) when they cannot connect; the program
// says why in one line and exits with status 1 instead. No check opens a connection of its
// own: the environment tells what it can, and Qt's own connection tells the rest.

#include <QString>
#include <QtMessageHandler>
#include <string>
#include <vector>

// Before QApplication: empty when a display Qt will try is there to try, or the platform
// needs none (QT_QPA_PLATFORM=offscreen, minimal, vnc, ...); otherwise one line that names
// the problem.
std::string DisplayProblem();

// While it lives (around the making of QApplication), Qt's messages are held, and a
// platform that cannot connect ends the program with status 1 and one line that names the
// display it could not reach. When it goes, the held messages are written as Qt would.
class DisplayConnectGuard {
public:
    DisplayConnectGuard();
    ~DisplayConnectGuard();
    DisplayConnectGuard(const DisplayConnectGuard&) = delete;
    DisplayConnectGuard& operator=(const DisplayConnectGuard&) = delete;

private:
    QtMessageHandler m_previous;
};
