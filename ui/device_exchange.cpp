#include "ui/device_exchange.h"

#include "ui/busy_cursor.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <thread>

namespace {

constexpr const char* kBusyLineProperty = "orvantisBusyLine";

bool g_exchangeRunning = false;

bool IsOperatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The window of a widget, or of the nearest widget above an object (a QAction, a QShortcut).
QWidget* WindowOf(QObject* object) {
    for (; object != nullptr; object = object->parent())
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window();
    return nullptr;
}

// The waiting window and the windows it belongs to, nearest first, while an exchange runs
// elsewhere: their input is dropped (not kept for later, when it would start what the
// operator gave up on), a close is put off, and the busy line tells of a long wait.
class WaitingWindows final : public QObject {
public:
    explicit WaitingWindows(QWidget* window) {
        for (QWidget* shown = window != nullptr ? window->window() : nullptr; shown != nullptr;
             shown = shown->parentWidget() != nullptr ? shown->parentWidget()->window() : nullptr)
            m_windows.append(shown);
        qApp->installEventFilter(this);
        m_tellWait.setSingleShot(true);
        connect(&m_tellWait, &QTimer::timeout, this, &WaitingWindows::TellWait);
        m_tellWait.start(kBusyLineDelay);
    }

    ~WaitingWindows() override {
        qApp->removeEventFilter(this);
        if (m_line) {
            m_line->setText(m_lineText);
            m_line->setToolTip(m_lineToolTip);
        }
        // Queued: the handler that waited finishes first, as if the close had come after it.
        for (const QPointer<QWidget>& window : m_closeAsked)
            if (window)
                QMetaObject::invokeMethod(
                    window, [window] { window->close(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Close && !IsOperatorInput(type))
            return false;
        QWidget* window = WindowOf(receiver);
        if (!m_windows.contains(window))
            return false;
        if (type == QEvent::Close) {
            event->ignore();
            if (!m_closeAsked.contains(window))
                m_closeAsked.append(window);
            return true;
        }
        // An accepted override keeps a shortcut from firing; its key press is dropped next.
        event->accept();
        return true;
    }

private:
    void TellWait() {
        for (QWidget* window : std::as_const(m_windows)) {
            if (!window->isVisible())
                continue;
            auto* line =
                qobject_cast<QLabel*>(window->property(kBusyLineProperty).value<QObject*>());
            if (line == nullptr)
                continue;
            m_line = line;
            m_lineText = line->text();
            m_lineToolTip = line->toolTip();
            line->setText(QCoreApplication::translate("DeviceExchange", "正在等待设备…"));
            line->setToolTip({});
            return;
        }
    }

    QList<QWidget*> m_windows;
    QList<QPointer<QWidget>> m_closeAsked;
    QTimer m_tellWait;
    QPointer<QLabel> m_line;
    QString m_lineText;
    QString m_lineToolTip;
};

void RunOnWorker(QWidget* window, const std::function<void()>& exchange) {
    WaitingWindows waiting(window);
    QEventLoop loop;
    // The end comes as a queued call too, so every call the exchange queued comes before it.
    std::thread worker([&exchange, &loop] {
        exchange();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

} // namespace

void RunDeviceExchange(QWidget* window, ExchangeLength length,
                       const std::function<void()>& exchange) {
    const BusyCursor busy;
    g_exchangeRunning = true;
    if (length == ExchangeLength::Short)
        exchange();
    else
        RunOnWorker(window, exchange);
    g_exchangeRunning = false;
}

bool DeviceExchangeRunning() {
    return g_exchangeRunning;
}

void SetBusyLine(QWidget* window, QLabel* line) {
    window->setProperty(kBusyLineProperty, QVariant::fromValue(static_cast<QObject*>(line)));
}
