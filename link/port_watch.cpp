/*
 * Turns change notices into port events by comparing two listings. The constructor takes the
 * first; TakeEvents compares a fresh one with it and keeps the fresh one for the next call. The
 * notices add nothing to the events themselves. PortAdapter uses no watcher state and lists the
 * ports for itself.
 */
#include "port_watch.h"

#include "com_names.h"
#include "port_notice.h"

#include <algorithm>

std::vector<PortEvent> ComparePorts(const std::vector<PresentPort>& before,
                                    const std::vector<PresentPort>& after) {
    // Whole entries are compared, so COM3 with another adapter gives Gone with the old identity,
    // then Appeared with the new.
    const auto in = [](const std::vector<PresentPort>& ports, const PresentPort& port) {
        return std::ranges::find(ports, port) != ports.end();
    };
    std::vector<PortEvent> events;
    for (const PresentPort& port : before)
        if (!in(after, port))
            events.push_back({PortEvent::Kind::Gone, port});
    for (const PresentPort& port : after)
        if (!in(before, port))
            events.push_back({PortEvent::Kind::Appeared, port});
    return events;
}

std::string PortAdapter(std::string_view name) {
    const int n = ComPortNumber(PortNameOf(name));
    if (n == 0)
        return {};
    for (const PresentPort& port : ListPresentPorts())
        if (port.number == n)
            return port.adapter;
    return {};
}

PortWatcher::PortWatcher() : m_source(std::make_unique<PortNoticeSource>()) {
    // Listed after the notices are asked for, so that no change falls between the two.
    m_ports = ListPresentPorts();
}

PortWatcher::~PortWatcher() = default;

int PortWatcher::Handle() const {
    return m_source->Handle();
}

void PortWatcher::SetNotify(std::function<void()> notify) {
    m_source->SetNotify(std::move(notify));
}

std::chrono::milliseconds PortWatcher::PollInterval() const {
    return m_source->PollInterval();
}

std::vector<PortEvent> PortWatcher::TakeEvents() {
    // Drained before listing: a change that comes during the listing then leaves its notice for
    // the next call.
    m_source->Drain();
    std::vector<PresentPort> now = ListPresentPorts();
    std::vector<PortEvent> events = ComparePorts(m_ports, now);
    m_ports = std::move(now);
    return events;
}
