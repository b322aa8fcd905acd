#pragma once
// A simulated ZARQ with the tool's port open on it, and the texts of the message boxes shown
// meanwhile. One per test; it closes the port and stops the device when it goes.

#include "sim/zarq_device.h"
#include "tests/support/widget_text.h"
#include "ui/message_box.h"

#include <QString>
#include <QStringList>

class SimulatedPort {
public:
    explicit SimulatedPort(ZarqOptions options = {});
    ~SimulatedPort();
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;

    // The device runs and the port is open on it.
    bool Ready() const { return m_ready; }

    ZarqDevice& Device() { return m_device; }

    // (Re)opens the port at `rate`; true when open.
    bool Open(int rate);

    // Message texts in the order shown; Take returns them and starts a new record.
    const QStringList& Messages() const { return m_messages; }
    // The kind of each of them.
    const QList<MessageKind>& Kinds() const { return m_kinds; }
    QStringList TakeMessages();
    // The questions asked, apart from the messages; each is answered yes unless a
    // question sink says otherwise.
    const QStringList& Questions() const { return m_questions; }

private:
    ZarqDevice m_device;
    QStringList m_messages;
    QList<MessageKind> m_kinds;
    QStringList m_questions;
    bool m_ready = false;
};
