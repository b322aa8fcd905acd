#pragma once
// "批量设置": a commissioning run in a window of its own, over the main window (which it keeps
// from using the port meanwhile). The operator chooses a profile file, how IDs are given and
// a folder for the backups; then each unit plugged in is done and gets a row.

#include "app/commissioning_run.h"

#include <QDialog>
#include <optional>

class PortWatchNotifier;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class CCommissioningWnd : public QDialog {
    Q_OBJECT
public:
    // `closedPort` names the main window's port that was closed for the run, if one was.
    // `watch` (may be null: the run then looks at the ports itself) tells of ports that
    // appear and go.
    CCommissioningWnd(QWidget* owner, const QString& closedPort, PortWatchNotifier* watch);
    ~CCommissioningWnd() override;

    // The columns, in order: 时间, 端口, 波特率, 原ID, 新ID, 结果.
    static QStringList ColumnTitles();
    // A row's texts, as the table and the CSV file show them.
    static QStringList RowTexts(const CommissioningRow& row);
    // The result in words: "完成（重启后ID为5）", "设备没有应答" ...
    static QString ResultText(const CommissioningRow& row);

    // Loads the profile; names the fault in the profile line and gives false when it cannot.
    bool LoadProfile(const QString& path);
    void SetBackupFolder(const QString& folder);
    // The ID given to the first unit that succeeds; nothing: each unit keeps its own.
    void SetFirstId(std::optional<int> firstId);
    // "COMn", or empty for a port that appears.
    void ChoosePort(const QString& port);

    void OnStart();
    void OnStop();
    // The table as CSV into `path`; names the file to the operator and gives false when it
    // cannot.
    bool SaveTable(const QString& path);
    void OnSaveTable();

    CommissioningRun& Run() { return m_run; }
    // What the line under the table says: the step, the reminder, the next thing to do.
    QString StatusText() const;
    // Where the table is saved after each row, in the backup folder; empty before a start.
    const QString& AutoSavePath() const { return m_autoSavePath; }

    QLineEdit* m_editProfile;
    QPushButton* m_btnProfile;
    QLabel* m_profileLine;
    QRadioButton* m_radioKeepId;
    QRadioButton* m_radioFromId;
    QSpinBox* m_spinFirstId;
    QLineEdit* m_editBackup;
    QPushButton* m_btnBackup;
    QComboBox* m_cbPort;
    QTableWidget* m_table;
    QLabel* m_saveLine; // why the table could not be saved beside the backups
    QLabel* m_statusLine;
    QPushButton* m_btnStart;
    QPushButton* m_btnStop;
    QPushButton* m_btnNext;
    QPushButton* m_btnRetry;
    QPushButton* m_btnSave;
    QPushButton* m_btnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChooseProfile();
    void ChooseBackupFolder();
    void FillPortList();
    void UpdateControls();
    void ShowRow(int index);
    void SetStatus(const QString& text, bool reminder = false);
    void OnPhaseChanged(CommissioningRun::Phase phase);
    void AutoSave();

    CommissioningRun m_run;
    std::optional<ConfigBlock> m_profile;
    QString m_autoSavePath;
    bool m_alreadyDone = false; // the unit attached was done earlier in this run
};
