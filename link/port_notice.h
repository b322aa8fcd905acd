#pragma once
// The system's notices that ports may have come or gone, one kind per platform
// (port_notice_linux.cpp, port_notice_win32.cpp). Internal to the link: PortWatcher
// (port_watch.h) lists the ports again on each notice.

#include <chrono>
#include <functional>
#include <memory>

class PortNoticeSource {
public:
    PortNoticeSource();
    ~PortNoticeSource();
    PortNoticeSource(const PortNoticeSource&) = delete;
    PortNoticeSource& operator=(const PortNoticeSource&) = delete;

    // As PortWatcher::Handle, SetNotify and PollInterval.
    int Handle() const;
    void SetNotify(std::function<void()> notify);
    std::chrono::milliseconds PollInterval() const;
    // Takes the notices that came, without waiting for any.
    void Drain();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
