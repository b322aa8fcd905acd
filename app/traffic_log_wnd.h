#pragma once
// "通信记录": the traffic log in a window of its own beside the main window, not modal. It
// records while it is shown and keeps the newest kMaxRecords lines.

#include "protocol/traffic_log.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QAction;
class QPlainTextEdit;
class QPushButton;

class CTrafficLogWnd : public QWidget, public TrafficSink {
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 10000;

    explicit CTrafficLogWnd(QWidget* owner);
    ~CTrafficLogWnd() override;

    // "通信记录(&L)", Ctrl+L: shows the window, or brings it to the front. The window owns
    // it; the owner adds it to its menu, and to itself for the shortcut.
    QAction* ShowAction() const { return m_showAction; }

    // A record as one more line. The line is shown once the exchange is over and the event
    // loop runs (the window cannot repaint before), so the exchange does not wait for the
    // view's layout. The view follows the end unless scrolled away from it.
    void Record(const TrafficRecord& record) override;
    // Shows the lines recorded since the event loop last ran.
    void ShowPendingLines();

    // The selected lines, or all when nothing is selected, to the clipboard.
    void OnCopy();
    // Asks for a file without blocking (the dialog is window-modal); then SaveTo.
    void OnSave();
    void OnClear();
    // Writes every line to `path`; names the file to the operator and gives false when it
    // cannot.
    bool SaveTo(const QString& path);

    QPlainTextEdit* m_editLog;
    QPushButton* m_btnCopy;
    QPushButton* m_btnSave;
    QPushButton* m_btnClear;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnShowLog();
    void ShowContextMenu(const QPoint& position);
    void PlaceBesideOwner();

    QAction* m_showAction;
    QStringList m_pending;
    QTimer m_showPending;
    bool m_placed = false;
};
