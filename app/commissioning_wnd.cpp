/*
 * Gathers the choices of a batch run, hands them over as one plan, and shows how the run goes in a
 * table, a status line and a CSV file rewritten after each row. The exchanges with a device belong
 * to m_run; it reports by signals, and their handlers read the results back from its rows, so a
 * table row and a run row share one index. The phase of the run decides which controls can be
 * used, and the choices stay locked until it is stopped. Remembered choices fill the window when
 * it is built and are stored again when a start passes its checks.
 */
#include "app/commissioning_wnd.h"

#include "app/csv_text.h"
#include "app/port_watch_notifier.h"
#include "app/remembered.h"
#include "link/com_names.h"
#include "link/serial_port.h"
#include "profile/config_profile.h"
#include "settings/profile_file.h"
#include "ui/dialog_font.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr QSize kStartSize{720, 520};
// The same red as in the style sheet of m_saveLine, which spells the numbers out by itself.
const QColor kFailedColor(192, 0, 0);

// Tests whether there is an ID, not its value: a unit found with ID 0 shows "0", and only a
// missing ID gives an empty cell.
QString IdText(const std::optional<uint8_t>& id) {
    return id ? QString::number(*id) : QString();
}

// The item's data holds the bare port name and its text is for reading only. FillPortList,
// ChoosePort and OnStart work with the data, so a translation cannot disturb them.
void AddPortItem(QComboBox* box, const QString& port) {
    box->addItem(CCommissioningWnd::tr("%1（等待设备应答）").arg(port), port);
}

} // namespace

// The signals are connected before the remembered choices are applied, and these go through the
// same setters the operator's choices use, so both leave the window in the same state.
CCommissioningWnd::CCommissioningWnd(QWidget* owner, const QString& closedPort,
                                     PortWatchNotifier* watch)
    : QDialog(owner, Qt::Window), m_editProfile(new QLineEdit(this)),
      m_btnProfile(new QPushButton(tr("选择…"), this)), m_profileLine(new QLabel(this)),
      m_radioKeepId(new QRadioButton(tr("保留每台设备原有的ID"), this)),
      m_radioFromId(new QRadioButton(tr("从此ID起依次分配:"), this)),
      m_spinFirstId(new QSpinBox(this)), m_editBackup(new QLineEdit(this)),
      m_btnBackup(new QPushButton(tr("选择…"), this)), m_cbPort(new QComboBox(this)),
      m_table(new QTableWidget(0, 6, this)), m_saveLine(new QLabel(this)),
      m_statusLine(new QLabel(this)), m_btnStart(new QPushButton(tr("开始"), this)),
      m_btnStop(new QPushButton(tr("停止"), this)), m_btnNext(new QPushButton(tr("下一个"), this)),
      m_btnRetry(new QPushButton(tr("重试"), this)),
      m_btnSave(new QPushButton(tr("保存表格…"), this)),
      m_btnClose(new QPushButton(tr("关闭"), this)) {
    setWindowTitle(tr("批量设置"));
    // Set before the height of the status line is taken from fontMetrics() below.
    setFont(DialogFont());
    if (owner != nullptr)
        setWindowIcon(owner->windowIcon());
    // The main window stays in view but takes no input: the run holds the one port.
    setWindowModality(Qt::WindowModal);
    resize(kStartSize);

    m_editProfile->setReadOnly(true);
    m_editBackup->setReadOnly(true);
    m_profileLine->setWordWrap(true);
    // Must come before SetFirstId: a spin box clamps its value to its range, and the default one
    // ends at 99, so a remembered 200 would turn into 99.
    m_spinFirstId->setRange(kFirstRunId, kLastRunId);
    auto* idChoice = new QButtonGroup(this);
    idChoice->addButton(m_radioKeepId);
    idChoice->addButton(m_radioFromId);

    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(m_editProfile, 1);
    profileRow->addWidget(m_btnProfile);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_radioKeepId);
    idRow->addSpacing(16);
    idRow->addWidget(m_radioFromId);
    idRow->addWidget(m_spinFirstId);
    idRow->addStretch();
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(m_editBackup, 1);
    backupRow->addWidget(m_btnBackup);
    auto* choices = new QGroupBox(tr("选项"), this);
    // The choice widgets were created as children of the window; adding them to this form moves
    // them into the group box.
    auto* form = new QFormLayout(choices);
    form->addRow(tr("配置文件:"), profileRow);
    form->addRow(QString(), m_profileLine);
    form->addRow(tr("设备ID:"), idRow);
    form->addRow(tr("备份文件夹:"), backupRow);
    form->addRow(tr("端口:"), m_cbPort);

    m_table->setHorizontalHeaderLabels(ColumnTitles());
    // The cells only mirror the rows of the run. SaveTable reads those rows, so an edited cell
    // would never reach the file.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAccessibleName(tr("设备列表"));

    m_saveLine->setWordWrap(true);
    m_saveLine->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    m_saveLine->hide();
    m_statusLine->setWordWrap(true);
    // Room for two lines is kept from the start, so the table does not change height whenever a
    // message wraps.
    m_statusLine->setMinimumHeight(fontMetrics().lineSpacing() * 2);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_btnStart, m_btnStop, m_btnNext, m_btnRetry, m_btnSave}) {
        // A push button in a dialog is autoDefault unless told otherwise, and would then take
        // Enter as a click while it has the focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_btnClose->setAutoDefault(false);
    buttons->addWidget(m_btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choices);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_saveLine);
    layout->addWidget(m_statusLine);
    layout->addLayout(buttons);

    connect(m_btnProfile, &QPushButton::clicked, this, &CCommissioningWnd::ChooseProfile);
    connect(m_btnBackup, &QPushButton::clicked, this, &CCommissioningWnd::ChooseBackupFolder);
    connect(m_radioFromId, &QRadioButton::toggled, m_spinFirstId, &QSpinBox::setEnabled);
    connect(m_btnStart, &QPushButton::clicked, this, &CCommissioningWnd::OnStart);
    connect(m_btnStop, &QPushButton::clicked, this, &CCommissioningWnd::OnStop);
    // Next and Retry need no check here: the run ignores either call in a phase where it does not
    // apply.
    connect(m_btnNext, &QPushButton::clicked, &m_run, &CommissioningRun::Next);
    connect(m_btnRetry, &QPushButton::clicked, &m_run, &CommissioningRun::Retry);
    connect(m_btnSave, &QPushButton::clicked, this, &CCommissioningWnd::OnSaveTable);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);

    // These handlers run inside the emit, so the run's order of signals counts: it reports a row,
    // or an already done unit, before the change of phase. OnPhaseChanged can therefore rely on
    // the row, the result of saving it and m_alreadyDone.
    connect(&m_run, &CommissioningRun::PhaseChanged, this, &CCommissioningWnd::OnPhaseChanged);
    connect(&m_run, &CommissioningRun::Progress, this,
            [this](const QString& port, const QString& step) {
                SetStatus(tr("%1：%2…").arg(port, step));
                // The step's exchanges run before the event loop comes back: show the line now.
                m_statusLine->repaint();
            });
    // The run only appends, so the index equals the table's row count before the insert. The row
    // must exist before ShowRow, as setItem needs a cell to put the item in.
    connect(&m_run, &CommissioningRun::RowAdded, this, [this](int index) {
        m_table->insertRow(index);
        ShowRow(index);
        m_table->scrollToBottom();
        AutoSave();
    });
    connect(&m_run, &CommissioningRun::RowChanged, this, [this](int index) {
        ShowRow(index);
        AutoSave();
    });
    connect(&m_run, &CommissioningRun::AlreadyDone, this, [this](const QString& port, uint8_t id) {
        m_alreadyDone = true;
        SetStatus(tr("%1 上的设备已在本次设置过（ID %2），请接入下一台。").arg(port).arg(id));
    });

    if (watch != nullptr) {
        // The check keeps the bare pointer, so the watcher has to live as long as the run may
        // poll.
        m_run.SetPresenceCheck(
            [watch](int n) { return watch->Find(QStringLiteral("COM%1").arg(n)) != nullptr; });
        // With m_run as the context, the connections end with it, and a watcher that lives longer
        // calls nothing in a destroyed window.
        connect(watch, &PortWatchNotifier::PortAppeared, &m_run,
                [this](const QString& name) { m_run.OnPortAppeared(name); });
        connect(watch, &PortWatchNotifier::PortGone, &m_run,
                [this](const QString& name) { m_run.OnPortRemoved(name); });
    }

    // What the last run used, so that the next site's run starts where this one stood.
    const CommissioningChoices remembered = RememberedCommissioning();
    // Filled before ChoosePort is called, which looks the remembered port up in this list and
    // appends it when it is not there.
    FillPortList();
    if (!remembered.profile.isEmpty())
        LoadProfile(remembered.profile);
    SetBackupFolder(remembered.backupFolder.isEmpty() ? RememberedSaveFolder()
                                                      : remembered.backupFolder);
    SetFirstId(remembered.firstId);
    ChoosePort(remembered.port);
    if (!closedPort.isEmpty())
        SetStatus(tr("主窗口已关闭串口 %1：批量设置期间由本窗口使用串口。").arg(closedPort));
    UpdateControls();
}

// Stop can emit PhaseChanged, and OnPhaseChanged uses labels and members of this window. Stopping
// in the body makes that happen while they all still exist, not during the destruction of m_run.
CCommissioningWnd::~CCommissioningWnd() {
    m_run.Stop();
}

// Order and number must match RowTexts and the six columns given to the table in the constructor.
// The titles are also the first line of the CSV file.
QStringList CCommissioningWnd::ColumnTitles() {
    return {tr("时间"), tr("端口"), tr("波特率"), tr("原ID"), tr("新ID"), tr("结果")};
}

// Done may dereference newId because the run sets it before it can reach that result. newRate is
// present only when the profile's rate differs from the one the unit was found at.
QString CCommissioningWnd::ResultText(const CommissioningRow& row) {
    switch (row.result) {
    case UnitResult::Done:
        if (row.newRate)
            return tr("完成（重启后ID为%1，波特率为%2）").arg(*row.newId).arg(*row.newRate);
        return tr("完成（重启后ID为%1）").arg(*row.newId);
    case UnitResult::NoAnswer:
        return tr("设备没有应答");
    case UnitResult::PortError:
        return tr("端口无法打开");
    case UnitResult::LineLost:
        return tr("串口已断开");
    case UnitResult::ReadFailed:
        return tr("未能读取原配置，没有写入");
    case UnitResult::BackupFailed:
        return tr("未能保存备份，没有写入");
    case UnitResult::NoIdLeft:
        return tr("ID已用完（最大%1），没有写入").arg(kLastRunId);
    case UnitResult::NotWritten:
        return tr("写入没有应答");
    case UnitResult::NoReadBack:
        return tr("已写入，但读回没有应答");
    case UnitResult::Differs:
        return tr("写入后读回不一致");
    }
    return {};
}

// Feeds both the table and the CSV file, so the two read alike. The new ID column can have gaps: a
// unit written with ID 7 that gives no read-back shows an empty cell, yet 7 stays reserved, since
// the unit may hold it, and the next unit gets a later ID.
QStringList CCommissioningWnd::RowTexts(const CommissioningRow& row) {
    // A failed unit holds no ID that the run gave it.
    return {row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), row.port,
            row.rate > 0 ? QString::number(row.rate) : QString(),     IdText(row.oldId),
            row.Succeeded() ? IdText(row.newId) : QString(),          ResultText(row)};
}

void CCommissioningWnd::ShowRow(int index) {
    const CommissioningRow& row = m_run.Rows()[static_cast<std::size_t>(index)];
    const QStringList texts = RowTexts(row);
    for (int column = 0; column < texts.size(); ++column) {
        // Fresh items each time: setItem takes ownership and deletes the item it replaces, so the
        // red of a failed try goes away when a retry succeeds.
        auto* item = new QTableWidgetItem(texts[column]);
        if (!row.Succeeded())
            item->setForeground(kFailedColor);
        if (!row.backupPath.isEmpty())
            item->setToolTip(tr("备份: %1").arg(QDir::toNativeSeparators(row.backupPath)));
        m_table->setItem(index, column, item);
    }
    m_table->resizeColumnsToContents();
}

// open() returns at once and the choice arrives later through fileSelected; a cancelled dialog
// leaves the loaded profile as it was.
void CCommissioningWnd::ChooseProfile() {
    const QString shown = m_editProfile->text();
    QFileDialog* dialog =
        NewFileDialog(this, tr("选择配置文件"),
                      shown.isEmpty() ? RememberedProfileFolder() : QFileInfo(shown).absolutePath(),
                      QFileDialog::ExistingFile, tr("配置文件 (*.json);;所有文件 (*)"));
    connect(dialog, &QFileDialog::fileSelected, this, &CCommissioningWnd::LoadProfile);
    dialog->open();
}

// The path is shown even when the file is refused, so that the fault below it has a name. A
// refused file also drops the profile loaded before, which keeps Start disabled until a usable one
// is chosen.
bool CCommissioningWnd::LoadProfile(const QString& path) {
    m_editProfile->setText(QDir::toNativeSeparators(path));
    QString fault;
    const std::optional<ConfigProfile> profile = LoadProfileFile(path, fault);
    m_profile = profile ? std::optional(profile->block) : std::nullopt;
    if (!m_profile) {
        m_profileLine->setText(tr("不能使用此文件：%1").arg(fault));
        UpdateControls();
        return false;
    }
    const ConfigBlock& block = *m_profile;
    const std::optional<int> rate = RateFromBaudCode(block.bytes[kBaudCode]);
    // The ID in the file is shown for information: the run replaces it for each unit, with the
    // next ID or with the one the unit already holds. A baud code without a known rate is shown as
    // unknown and does not refuse the file.
    m_profileLine->setText(
        tr("%1，波特率 %2，文件中的ID %3")
            .arg(FormOf(block) == ConfigForm::Unified ? tr("统一设置") : tr("分路设置"))
            .arg(rate ? QString::number(*rate) : tr("未知"))
            .arg(block.bytes[kDeviceId]));
    UpdateControls();
    return true;
}

void CCommissioningWnd::ChooseBackupFolder() {
    QFileDialog* dialog =
        NewFileDialog(this, tr("选择备份文件夹"), m_editBackup->text(), QFileDialog::Directory);
    connect(dialog, &QFileDialog::fileSelected, this, &CCommissioningWnd::SetBackupFolder);
    dialog->open();
}

// Takes the folder unchecked; OnStart checks it, since it may vanish between the choice and the
// start.
void CCommissioningWnd::SetBackupFolder(const QString& folder) {
    m_editBackup->setText(QDir::toNativeSeparators(folder));
    UpdateControls();
}

// Nothing means that units keep their IDs; the spin box then shows kFirstRunId, disabled.
void CCommissioningWnd::SetFirstId(std::optional<int> firstId) {
    // Both calls are needed: the checked button of an exclusive group cannot be switched off
    // directly, only by switching on the other one. Going from a first ID to none, this call
    // changes nothing and the next one does the work.
    m_radioFromId->setChecked(firstId.has_value());
    m_radioKeepId->setChecked(!firstId);
    m_spinFirstId->setValue(firstId.value_or(kFirstRunId));
    m_spinFirstId->setEnabled(firstId.has_value());
}

void CCommissioningWnd::FillPortList() {
    // Read before clear(), which drops the selection; ChoosePort restores it at the end, even for
    // a port that has gone meanwhile.
    const QString chosen = m_cbPort->currentData().toString();
    m_cbPort->clear();
    m_cbPort->addItem(tr("新接入的端口（插入适配器时）"), QString());
    for (const int n : ComPortsToTry())
        if (PortExists(n) == 1)
            AddPortItem(m_cbPort, QStringLiteral("COM%1").arg(n));
    ChoosePort(chosen);
}

// An empty name picks the first entry, which waits for a newly attached port, and so does a name
// that is no COM port. With three entries and COM7 not among them, COM7 is appended as index 3 and
// selected.
void CCommissioningWnd::ChoosePort(const QString& port) {
    int index = m_cbPort->findData(port);
    // A remembered port that is not there now is still the operator's choice.
    if (index < 0 && ComPortNumber(port.toStdString()) != 0) {
        AddPortItem(m_cbPort, port);
        index = m_cbPort->count() - 1;
    }
    m_cbPort->setCurrentIndex(std::max(index, 0));
}

void CCommissioningWnd::OnStart() {
    // Start is disabled without a profile; the check keeps the dereference below valid however
    // this slot is reached.
    if (!m_profile) {
        ShowMessage(this, MessageKind::Failure, tr("请先选择一个有效的配置文件"));
        return;
    }
    const QString folder = QDir::fromNativeSeparators(m_editBackup->text());
    // Checked before any unit is touched. If the folder fails later, the run ends that unit as
    // BackupFailed without writing to it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        ShowMessage(this, MessageKind::Failure,
                    tr("备份文件夹不存在或不能写入：%1").arg(m_editBackup->text()));
        return;
    }
    CommissioningPlan plan;
    plan.profile = *m_profile;
    // Left unset, firstId tells the run to let each unit keep its ID.
    if (m_radioFromId->isChecked())
        plan.firstId = m_spinFirstId->value();
    plan.backupFolder = folder;
    plan.port = m_cbPort->currentData().toString();
    // Stored only after the checks, so a refused start does not replace the choices of the last
    // run.
    RememberCommissioning(
        {QDir::fromNativeSeparators(m_editProfile->text()), folder, plan.firstId, plan.port});
    // The rows of earlier starts stay in the table, and in the file it is saved to.
    m_saveLine->clear();
    m_saveLine->hide();
    // The inner quotes keep the letters of "batch-" and "csv" from being read as format codes,
    // such as the h for the hour. A start at 14:05:09 gives a name ending in -140509.csv.
    m_autoSavePath = QDir(folder).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("'batch-'yyyyMMdd-HHmmss'.csv'")));
    // Start changes the phase, which comes back through OnPhaseChanged and locks the choices.
    m_run.Start(plan);
}

void CCommissioningWnd::OnStop() {
    // Stop first: it closes the run's port before FillPortList looks at the ports again.
    m_run.Stop();
    FillPortList();
}

void CCommissioningWnd::OnPhaseChanged(CommissioningRun::Phase phase) {
    switch (phase) {
    case CommissioningRun::Phase::Stopped:
        if (m_run.Rows().empty())
            SetStatus(QString());
        else if (m_saveLine->text().isEmpty())
            SetStatus(tr("已停止。表格已保存在 %1").arg(QDir::toNativeSeparators(m_autoSavePath)));
        else
            SetStatus(tr("已停止。"));
        break;
    case CommissioningRun::Phase::WaitingForUnit: {
        const QString next =
            m_run.NextId() ? tr("（下一个ID为%1）").arg(*m_run.NextId()) : QString();
        // Taken from the box because the run's current port is empty while it waits. The box is
        // locked during a run, so it still holds the port of the plan.
        const QString port = m_cbPort->currentData().toString();
        SetStatus(port.isEmpty() ? tr("等待接入设备：请插入下一台设备的串口适配器%1").arg(next)
                                 : tr("等待 %1 上的设备应答：请接上下一台设备%2").arg(port, next));
        break;
    }
    case CommissioningRun::Phase::Commissioning:
        // Cleared as each unit begins; the run sets it again, through AlreadyDone, before it waits
        // for removal. Commissioning needs no status here, as Progress supplies one for each step.
        m_alreadyDone = false;
        break;
    case CommissioningRun::Phase::WaitingForRemoval: {
        // A unit done once already keeps the line that says so.
        if (m_alreadyDone)
            break;
        // With the already done case handled above, a retry is impossible here only because the
        // unit succeeded, so the last row exists and is this unit's.
        if (!m_run.CanRetry()) {
            // The reminder of its power cycle, once for this unit.
            SetStatus(tr("%1：%2。语音控制器断电重启后设置才生效。请拔下这台设备，接入下一台"
                         "（或按“下一个”）。")
                          .arg(m_run.CurrentPort(), ResultText(m_run.Rows().back())),
                      true);
            break;
        }
        // Only the newest row can be retried, so the last row is the right one after a retry too.
        const CommissioningRow& row = m_run.Rows().back();
        SetStatus(tr("%1 失败：%2。可按“重试”，或拔下这台设备，接入下一台。")
                      .arg(row.port, ResultText(row)));
        break;
    }
    }
    UpdateControls();
}

void CCommissioningWnd::SetStatus(const QString& text, bool reminder) {
    // Set on every call, so the red of a reminder does not stay on the next plain message.
    m_statusLine->setStyleSheet(reminder ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    m_statusLine->setText(text);
}

QString CCommissioningWnd::StatusText() const {
    return m_statusLine->text();
}

// Works everything out from the phase, the profile and the rows, so it can be called at any time.
// The row handlers do not call it, because the run follows each recorded row with a change of
// phase.
void CCommissioningWnd::UpdateControls() {
    const CommissioningRun::Phase phase = m_run.CurrentPhase();
    const bool stopped = phase == CommissioningRun::Phase::Stopped;
    for (QWidget* choice : std::initializer_list<QWidget*>{m_btnProfile, m_radioKeepId,
                                                           m_radioFromId, m_btnBackup, m_cbPort})
        choice->setEnabled(stopped);
    // Needs both conditions: the radio button may be checked while a run has the choices locked.
    m_spinFirstId->setEnabled(stopped && m_radioFromId->isChecked());
    m_btnStart->setEnabled(stopped && m_profile.has_value());
    m_btnStop->setEnabled(!stopped);
    m_btnNext->setEnabled(phase == CommissioningRun::Phase::WaitingForRemoval);
    m_btnRetry->setEnabled(m_run.CanRetry());
    m_btnSave->setEnabled(!m_run.Rows().empty());
}

// Writes the whole table from the run's rows. QSaveFile replaces the target only in commit(), so
// when opening or writing fails, the table saved before stays intact.
bool CCommissioningWnd::SaveTable(const QString& path) {
    QList<QStringList> rows{ColumnTitles()};
    for (const CommissioningRow& row : m_run.Rows())
        rows << RowTexts(row);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CsvText(rows)) < 0 || !file.commit())
        return false;
    return true;
}

void CCommissioningWnd::AutoSave() {
    // No path exists before the first start.
    if (m_autoSavePath.isEmpty())
        return;
    // Told in a line of its own, not in a box: a box would hold the run until answered.
    m_saveLine->setText(SaveTable(m_autoSavePath)
                            ? QString()
                            : tr("无法自动保存表格：写入 %1 失败。请用“保存表格…”另存。")
                                  .arg(QDir::toNativeSeparators(m_autoSavePath)));
    // A later save that works empties the line and hides it. OnPhaseChanged reads the same text to
    // tell whether the last save succeeded.
    m_saveLine->setVisible(!m_saveLine->text().isEmpty());
}

void CCommissioningWnd::OnSaveTable() {
    // Elsewhere than the table saved after each row, which the run goes on writing.
    QFileDialog* dialog = NewFileDialog(
        this, tr("保存表格"),
        m_autoSavePath.isEmpty() ? RememberedSaveFolder() : QFileInfo(m_autoSavePath).path(),
        QFileDialog::AnyFile, tr("CSV 文件 (*.csv);;所有文件 (*)"));
    // A name typed without an ending gets one: "site" is saved as "site.csv".
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!SaveTable(path))
            ShowMessage(this, MessageKind::Failure,
                        tr("无法保存表格：写入 %1 失败").arg(QDir::toNativeSeparators(path)));
    });
    dialog->open();
}

void CCommissioningWnd::closeEvent(QCloseEvent* event) {
    // Closing need not destroy the window, so the destructor cannot be relied on here: without
    // this the timer would go on polling behind a hidden window.
    m_run.Stop();
    QDialog::closeEvent(event);
}

void CCommissioningWnd::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window as its close box does; Enter presses nothing by itself.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own answer to Esc is reject(), which hides the window without passing through
        // closeEvent, so the run would not be stopped.
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
