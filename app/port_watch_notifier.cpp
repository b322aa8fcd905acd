/*
 * Brings the port watcher's news into Qt's event loop. A readable descriptor, the watcher's
 * callback and a poll timer all lead to CheckNow, which takes the watcher's events, adjusts the
 * timer and emits the signals.
 */
#include "app/port_watch_notifier.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

namespace {

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

PortWatchNotifier::PortWatchNotifier(QObject* parent) : QObject(parent) {
    // A negative handle is no descriptor to listen on; changes then arrive through the callback or
    // the timer.
    if (const int handle = m_watcher.Handle(); handle >= 0) {
        m_notifier = new QSocketNotifier(handle, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &PortWatchNotifier::CheckNow);
    }
    // Queued: the watcher's notify runs inside the dispatch of a window message.
    m_watcher.SetNotify(
        [this] { QMetaObject::invokeMethod(this, &PortWatchNotifier::CheckNow, Qt::QueuedConnection); });
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, &PortWatchNotifier::CheckNow);
    FollowPollInterval();
}

void PortWatchNotifier::FollowPollInterval() {
    const auto interval = m_watcher.PollInterval();
    if (interval.count() <= 0) {
        m_poll->stop();
    } else if (!m_poll->isActive() || m_poll->intervalAsDuration() != interval) {
        // Starting a running timer begins its interval anew. Left alone while the interval is
        // unchanged, the poll cannot be put off again and again by frequent notices.
        m_poll->start(interval);
    }
}

PortWatchNotifier::~PortWatchNotifier() {
    // The callback captures this, so it is taken away before the object comes apart.
    m_watcher.SetNotify({});
    // Before the watcher closes the descriptor it listens on.
    delete m_notifier;
}

// The pointer leads into the watcher's own list: do not keep it across a CheckNow, which may list
// the ports anew.
const PresentPort* PortWatchNotifier::Find(const QString& name) const {
    for (const PresentPort& port : Ports())
        if (ToQString(port.name) == name)
            return &port;
    return nullptr;
}

const PresentPort* PortWatchNotifier::FindAdapter(const QString& adapter) const {
    for (const PresentPort& port : Ports())
        if (ToQString(port.adapter) == adapter)
            return &port;
    return nullptr;
}

void PortWatchNotifier::CheckNow() {
    // Held in a local, so that a slot calling CheckNow during the signals below does not disturb
    // the loop.
    const std::vector<PortEvent> events = m_watcher.TakeEvents();
    // A listing may have changed how often the system must be looked at.
    FollowPollInterval();
    for (const PortEvent& event : events) {
        if (event.kind == PortEvent::Kind::Appeared)
            emit PortAppeared(ToQString(event.port.name), ToQString(event.port.adapter));
        else
            emit PortGone(ToQString(event.port.name), ToQString(event.port.adapter));
    }
    if (!events.empty())
        emit PortsChanged();
}
