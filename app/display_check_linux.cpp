#include "app/display_check.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdarg>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool CanReachX(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

void QuietWaylandLog(const char*, va_list) {}

bool CanReachWayland() {
    // libwayland prints its own complaint otherwise; the caller says what failed.
    wl_log_set_handler_client(QuietWaylandLog);
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}

// Qt's Wayland platform is a package of its own (qt6-wayland).
bool HasWaylandPlugin() {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                        QStringLiteral("/platforms")};
    if (const std::string own = Environment("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.empty())
        folders.prepend(QString::fromLocal8Bit(own.c_str()));
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// Empty when X11 is usable.
std::string XProblem() {
    const std::string display = Environment("DISPLAY");
    if (display.empty())
        return "DISPLAY is not set";
    if (!CanReachX(display))
        return "cannot connect to the X display '" + display + "'";
    return {};
}

// Empty when Wayland is usable.
std::string WaylandProblem() {
    const std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty())
        return "WAYLAND_DISPLAY is not set";
    if (!CanReachWayland())
        return "cannot connect to the Wayland display '" + display + "'";
    if (!HasWaylandPlugin())
        return "the Wayland display '" + display + "' needs Qt's Wayland plugin (qt6-wayland)";
    return {};
}

// The platforms Qt tries, in its order: those QT_QPA_PLATFORM names ("wayland;xcb", each
// perhaps with ":options"), or else Wayland where a Wayland display is announced, then X11.
std::vector<std::string> Platforms() {
    std::vector<std::string> names;
    std::istringstream chosen(Environment("QT_QPA_PLATFORM"));
    for (std::string entry; std::getline(chosen, entry, ';');) {
        if (const std::string name = entry.substr(0, entry.find(':')); !name.empty())
            names.push_back(name);
    }
    if (names.empty())
        names = {"wayland", "xcb"};
    return names;
}

} // namespace

std::string DisplayProblem() {
    std::string problems;
    for (const std::string& platform : Platforms()) {
        std::string problem;
        if (platform == "xcb")
            problem = XProblem();
        else if (platform.starts_with("wayland"))
            problem = WaylandProblem();
        if (problem.empty())
            return {};
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return "no display to open the window on: " + problems;
}
