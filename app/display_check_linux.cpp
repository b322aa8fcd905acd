#include "app/display_check.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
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

// The compositor's socket, as libwayland finds it: the name itself when absolute, else in
// XDG_RUNTIME_DIR.
bool HasWaylandSocket(const std::string& display) {
    const std::string path =
        display.starts_with('/') ? display : Environment("XDG_RUNTIME_DIR") + "/" + display;
    struct stat socket {};
    return stat(path.c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode);
}

// Empty when X11 is there to try; `connectFailed` once Qt could not connect.
std::string XProblem(bool connectFailed) {
    const std::string display = Environment("DISPLAY");
    if (display.empty())
        return "DISPLAY is not set";
    if (connectFailed)
        return "cannot connect to the X display '" + display + "'";
    return {};
}

std::string WaylandProblem(bool connectFailed) {
    const std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty())
        return "WAYLAND_DISPLAY is not set";
    if (connectFailed || !HasWaylandSocket(display))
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

// Empty when some platform is usable as far as can be told.
std::string Problem(bool connectFailed) {
    std::string problems;
    for (const std::string& platform : Platforms()) {
        std::string problem;
        if (platform == "xcb")
            problem = XProblem(connectFailed);
        else if (platform.starts_with("wayland"))
            problem = WaylandProblem(connectFailed);
        if (problem.empty())
            return {};
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return "no display to open the window on: " + problems;
}

QStringList& HeldMessages() {
    static QStringList held;
    return held;
}

// Qt reports a platform that cannot start as a fatal message, after which it aborts.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        HeldMessages() << qFormatLogMessage(type, context, message);
        return;
    }
    std::string problem;
    if (message.contains(QStringLiteral("platform plugin")))
        problem = Problem(true);
    if (problem.empty())
        problem = message.toLocal8Bit().toStdString();
    std::fprintf(stderr, "orvantis: %s\n", problem.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

std::string DisplayProblem() {
    return Problem(false);
}

DisplayConnectGuard::DisplayConnectGuard() : m_previous(qInstallMessageHandler(HoldOrEnd)) {}

DisplayConnectGuard::~DisplayConnectGuard() {
    qInstallMessageHandler(m_previous);
    for (const QString& message : HeldMessages())
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    HeldMessages().clear();
}
