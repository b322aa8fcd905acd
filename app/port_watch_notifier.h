#pragma once
// Ports arriving and leaving, as Qt signals: the link's PortWatcher (port_watch.h) heard
// through the event loop, with a socket notifier on Linux, the watcher's window messages on
// Windows, and a timer where the system may not tell of every change.

#include "link/port_watch.h"

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class PortWatchNotifier : public QObject {
    Q_OBJECT
public:
    explicit PortWatchNotifier(QObject* parent = nullptr);
    ~PortWatchNotifier() override;

    // The ports present as last listed.
    const std::vector<PresentPort>& Ports() const { return m_watcher.Ports(); }
    // The present port named `name`, or nullptr.
    const PresentPort* Find(const QString& name) const;
    // The first present port whose adapter is `adapter`, or nullptr.
    const PresentPort* FindAdapter(const QString& adapter) const;

    // Lists the ports now instead of waiting for the next notice (and signals what changed).
    void CheckNow();

signals:
    // One per name, gone ones first; `adapter` is PresentPort::adapter.
    void PortAppeared(const QString& name, const QString& adapter);
    void PortGone(const QString& name, const QString& adapter);
    // After the signals of one listing that found changes.
    void PortsChanged();

private:
    // Lists by a timer as often as the watcher needs it, not at all where notices suffice.
    void FollowPollInterval();

    PortWatcher m_watcher;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_poll = nullptr;
};
