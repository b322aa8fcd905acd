#pragma once
// Acting on a modal dialog from inside its own event loop, as an operator would.

#include <QTimer>

#include <functional>

class QDialog;

// Runs `action` once on the next modal dialog, as soon as it shows. Looks only while it
// lives, so an action that never ran cannot fire in a later test.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QDialog&)> action);
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // True once the action has run.
    bool Seen() const { return m_seen; }

private:
    void Poll();

    std::function<void(QDialog&)> m_action;
    QTimer m_poll;
    bool m_seen = false;
};
