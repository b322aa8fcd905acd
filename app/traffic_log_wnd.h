#pragma once
// "通信记录": the traffic log in a window of its own beside the main window, not modal. It
// shows the records of a TrafficHistory, which keeps them while the window is closed.

#include <QTimer>
#include <QWidget>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class TrafficHistory;

class CTrafficLogWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRecords = 10000;

    // `history` must outlive the window.
    CTrafficLogWnd(TrafficHistory& history, QWidget* owner);
    ~CTrafficLogWnd() override;

    // Shows the window, the first time beside its owner, or brings it to the front.
    void ShowLog();

    // The records not shown yet, as lines. While the window is shown, a record is shown
    // once the exchange is over and the event loop runs (the window cannot repaint
    // before), so the exchange does not wait for the view's layout. The view follows the
    // end unless scrolled away from it.
    void ShowPendingLines();

    // The selected lines, or all when nothing is selected, to the clipboard.
    void OnCopy();
    // Asks for a file without blocking (the dialog is window-modal); then SaveTo.
    void OnSave();
    // Empties the window and the history behind it.
    void OnClear();
    // Writes every line to `path`; names the file to the operator and gives false when it
    // cannot.
    bool SaveTo(const QString& path);

    QPlainTextEdit* m_editLog;
    bool m_followEnd = true; // the end was in view: new lines keep it there
    QPushButton* m_btnCopy;
    QPushButton* m_btnSave;
    QPushButton* m_btnClear;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowContextMenu(const QPoint& position);
    void PlaceBesideOwner();

    TrafficHistory& m_history;
    std::uint64_t m_shown = 0; // of the history's total
    QTimer m_showPending;
    bool m_placed = false;
};
