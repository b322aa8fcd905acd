#include "tests/support/modal_driver.h"

#include <QApplication>
#include <QDialog>

#include <utility>

namespace {
constexpr int kPollMs = 5;
} // namespace

ModalDriver::ModalDriver(std::function<void(QDialog&)> action) : m_action(std::move(action)) {
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { Poll(); });
    m_poll.start(kPollMs);
}

void ModalDriver::Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    // Stopped first: the action may open further modal runs of its own.
    m_poll.stop();
    m_seen = true;
    m_action(*dialog);
}
