#include "port_notice.h"

#include "unique_fd.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <libudev.h>
#include <string>
#include <sys/epoll.h>
#include <sys/inotify.h>

namespace {

// While a change could go untold (ORVANTIS_PORT_DIR names a folder that is not there yet, or
// the system refused a monitor or a watch), the ports are listed this often.
constexpr std::chrono::milliseconds kUntoldPoll{2000};

constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

// udev's monitor tells of tty devices added and removed, once its rules have run (the
// device's permissions set); with ORVANTIS_PORT_DIR an inotify watch of that folder tells
// of COM names linked and removed there. Both descriptors stand behind one epoll
// descriptor, which turns readable when either has something.
struct PortNoticeSource::State {
    UniqueFd epoll;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::string folder; // ORVANTIS_PORT_DIR, or empty
    UniqueFd inotify;
    int watch = -1; // of the folder, while it is there

    void Add(int fd) const {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(epoll.Fd(), EPOLL_CTL_ADD, fd, &event);
    }
    // A folder made after the watcher, or made anew, is watched from the next look on.
    void WatchFolder() {
        if (inotify && watch < 0)
            watch = inotify_add_watch(inotify.Fd(), folder.c_str(), kFolderEvents);
    }
};

PortNoticeSource::PortNoticeSource() : m_state(std::make_unique<State>()) {
    m_state->epoll = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
    m_state->context = udev_new();
    if (m_state->context != nullptr)
        m_state->monitor = udev_monitor_new_from_netlink(m_state->context, "udev");
    if (m_state->monitor != nullptr &&
        (udev_monitor_filter_add_match_subsystem_devtype(m_state->monitor, "tty", nullptr) < 0 ||
         udev_monitor_enable_receiving(m_state->monitor) < 0)) {
        udev_monitor_unref(m_state->monitor);
        m_state->monitor = nullptr;
    }
    if (m_state->monitor != nullptr)
        m_state->Add(udev_monitor_get_fd(m_state->monitor));
    if (const char* dir = std::getenv("ORVANTIS_PORT_DIR"); dir != nullptr) {
        m_state->folder = dir;
        m_state->inotify = UniqueFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (m_state->inotify)
            m_state->Add(m_state->inotify.Fd());
        m_state->WatchFolder();
    }
}

PortNoticeSource::~PortNoticeSource() {
    if (m_state->monitor != nullptr)
        udev_monitor_unref(m_state->monitor);
    if (m_state->context != nullptr)
        udev_unref(m_state->context);
}

int PortNoticeSource::Handle() const {
    return m_state->epoll.Fd();
}

void PortNoticeSource::SetNotify(std::function<void()>) {}

std::chrono::milliseconds PortNoticeSource::PollInterval() const {
    const bool folderUnwatched = !m_state->folder.empty() && m_state->watch < 0;
    return !m_state->epoll || m_state->monitor == nullptr || folderUnwatched
               ? kUntoldPoll
               : std::chrono::milliseconds{};
}

void PortNoticeSource::Drain() {
    // The monitor's socket is non-blocking: each call takes one device until none is left.
    if (m_state->monitor != nullptr)
        while (udev_device* device = udev_monitor_receive_device(m_state->monitor))
            udev_device_unref(device);
    if (m_state->inotify) {
        alignas(inotify_event) std::array<char, 4096> events{};
        for (ssize_t size; (size = read(m_state->inotify.Fd(), events.data(), events.size())) > 0;) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
                inotify_event event{};
                std::memcpy(&event, events.data() + at, sizeof event);
                // The folder moved away: its watch would follow it, not the name.
                if (event.wd == m_state->watch && (event.mask & IN_MOVE_SELF) != 0) {
                    inotify_rm_watch(m_state->inotify.Fd(), m_state->watch);
                    m_state->watch = -1;
                }
                // The folder removed: its watch has ended.
                if (event.wd == m_state->watch && (event.mask & IN_IGNORED) != 0)
                    m_state->watch = -1;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        m_state->WatchFolder();
    }
}
