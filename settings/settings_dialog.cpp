/*
 * Keeps the controls, the unit and configuration files in step. A block from the unit or a file
 * reaches the controls through ShowBlock() and then Push(); ControlsBlock() goes the other way,
 * through Take(), the checks and the values kept as read. m_unitBlock is what the unit is known to
 * hold, m_valuesBlock is what those kept values come from, and m_shown decides whether a write
 * asks first. After an exchange a lost line is dealt with before any other outcome is told.
 */
#include "settings/settings_dialog.h"

#include "link/serial_port.h"
#include "protocol/config_exchange.h"
#include "protocol/exchange_length.h"
#include "settings/profile_file.h"
#include "ui/device_exchange.h"
#include "ui/file_dialog.h"
#include "ui/info_line.h"
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kNoteMargin = DluToPixelsY(7);

// A switch stores 0 or 1; another value read is shown as neither and kept until clicked.
void ShowSwitchByte(QCheckBox* box, uint8_t value) {
    // Three states are allowed only while an odd value is shown: 7 gives the partial mark and a
    // tooltip, 1 a plain tick that toggles between two states.
    box->setTristate(value > 1);
    box->setCheckState(value == 0   ? Qt::Unchecked
                       : value == 1 ? Qt::Checked
                                    : Qt::PartiallyChecked);
    box->setToolTip(
        value > 1 ? QCoreApplication::translate("ValueAsRead", "读出的值为 %1（未知）").arg(value)
                  : QString());
}

void KeepSwitchAsRead(const QCheckBox* box, ConfigBlock& block, const ConfigBlock& read,
                      std::size_t offset) {
    // A partially checked box counts as checked in TakeSharedFields(), so a byte read as 7 would
    // be lost without this copy.
    if (box->checkState() == Qt::PartiallyChecked)
        block.bytes[offset] = read.bytes[offset];
}

} // namespace

SettingsDialog::SettingsDialog(const DialogTemplate& dialogTemplate, const SharedControlIds& ids,
                               const NoteArea& note, QWidget* parent)
    : TemplateDialog(dialogTemplate, parent), m_cbBaud(Combo(ids.baud)), m_chk485(Check(ids.rs485)),
      m_chkMp3(Check(ids.mp3)), m_chkSpare(Check(ids.spare)), m_devIdField(ids.devId),
      m_noteArea(note), m_note(MakeInfoLine(this)) {
    m_note->setObjectName(QStringLiteral("unitNote"));
    SetBusyLine(this, m_note);
    // The notes are read as HTML, so text from outside, such as a file name, must be escaped
    // before it goes into one.
    m_note->setTextFormat(Qt::RichText);
    connect(m_note, &QLabel::linkActivated, this, [this] { EndDialog(kOpenOtherForm); });
    // A click leaves the shown-as-read state: the box then toggles as every other does.
    for (QCheckBox* box : {m_chk485, m_chkMp3, m_chkSpare})
        connect(box, &QCheckBox::clicked, box, [box] {
            // The click has already moved the partial mark on to a tick. Setting the state from
            // code does not emit clicked, so ShowSwitchByte() does not undo its own mark.
            box->setTristate(false);
            box->setToolTip({});
        });
    connect(Button(ids.saveFile), &QPushButton::clicked, this, &SettingsDialog::OnSaveFile);
    connect(Button(ids.loadFile), &QPushButton::clicked, this, &SettingsDialog::OnLoadFile);
}

void SettingsDialog::Take() {
    m_strDevId = Edit(m_devIdField)->text();
}

void SettingsDialog::Push() {
    Edit(m_devIdField)->setText(m_strDevId);
}

void SettingsDialog::ShowRateAndId(const ConfigBlock& block) {
    ShowBaudCode(m_cbBaud, block.bytes[kBaudCode]);
    // Only the member changes here; the field shows the new ID once Push() runs.
    m_strDevId = QString::number(block.bytes[kDeviceId]);
}

void SettingsDialog::ShowSwitches(const ConfigBlock& block) {
    ShowSwitchByte(m_chk485, block.bytes[kRs485Flag]);
    ShowSwitchByte(m_chkMp3, block.bytes[kMp3Flag]);
    ShowSwitchByte(m_chkSpare, block.bytes[kSpareFlag]);
}

void SettingsDialog::SetNote(const QString& text) {
    m_note->setText(text);
    // Only a note with a link takes the focus, so that Tab reaches the link.
    const bool link = text.contains(QStringLiteral("<a "));
    m_note->setTextInteractionFlags(
        link ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard : Qt::NoTextInteraction);
    m_note->setFocusPolicy(link ? Qt::StrongFocus : Qt::NoFocus);
    // The note is placed after its text is set, since the text decides how many lines it takes.
    const int bottom = PlaceInfoLine(m_note, DluToPixelsX(m_noteArea.x), DluToPixelsY(m_noteArea.y),
                                     DluToPixelsX(m_noteArea.cx));
    // The height is worked out afresh for each note, so a short one after a long one brings the
    // dialog back to its template height. With a template of 400 pixels and a margin of 11, a note
    // ending at 395 gives 406, and one ending at 380 gives 400.
    setFixedHeight(std::max(DluToPixelsY(Template().cy), bottom + kNoteMargin));
}

// With no port open, m_shown keeps its value, so a write after connecting still asks first if
// nothing has been read. A failed read leaves the controls untouched, and the note says that they
// hold defaults.
void SettingsDialog::ShowUnit() {
    if (!g_hPort) {
        SetNote(tr("未连接：显示的是默认值。打开串口后可读取设备的配置。"));
        return;
    }
    ConfigBlock block;
    const ReadOutcome read = ReadUnitBlock(block);
    if (read == ReadOutcome::LineLost)
        return;
    if (read == ReadOutcome::Failed) {
        m_shown = Shown::ReadFailed;
        SetNote(tr("未能读取设备的配置：显示的是默认值。请检查接线后按“读取”。"));
        return;
    }
    ShowRead(block);
}

SettingsDialog::ReadOutcome SettingsDialog::ReadUnitBlock(ConfigBlock& block) {
    bool read = false;
    RunDeviceExchange(this, ExchangeLengthFor(OpenPortIsNetwork()),
                      [&] { read = ReadConfig(block); });
    // The line is checked even when the read succeeded, so a block that came just before the line
    // dropped is not shown. CloseLostLine() has told the operator by then, and callers return
    // without a message of their own.
    if (CloseLostLine())
        return ReadOutcome::LineLost;
    return read ? ReadOutcome::Read : ReadOutcome::Failed;
}

void SettingsDialog::ShowUnitBlock(const ConfigBlock& block) {
    ShowRead(block);
}

void SettingsDialog::ShowRead(const ConfigBlock& block) {
    m_unitBlock = block;
    m_valuesBlock = block;
    ShowBlock(block);
    // ShowBlock() leaves the device ID in m_strDevId, so Push() has to follow it, or the field
    // would keep the old ID and the next Take() would bring that back.
    Push();
    if (IsOwnForm(block)) {
        m_shown = Shown::Unit;
        SetNote(tr("显示的是从设备读取的配置。"));
    } else {
        m_shown = Shown::OtherForm;
        SetNote(OtherFormNote());
    }
    // Emitted last, when the stored blocks, controls and note already agree, so a receiver that
    // asks for UnitBlock() gets this block.
    emit UnitRead(block);
}

bool SettingsDialog::ConfirmWrite() {
    // Only values known to be based on the unit's own configuration go out unasked. Defaults and a
    // failed read share the question below the switch.
    switch (m_shown) {
    case Shown::Unit:
        return true;
    case Shown::OtherForm:
        return AskToProceed(this, OtherFormQuestion(), tr("写入"));
    case Shown::Defaults:
    case Shown::ReadFailed:
        break;
    }
    return AskToProceed(this, tr("设备的配置尚未读取，仍要写入界面上的值吗？"), tr("写入"));
}

std::optional<ConfigBlock> SettingsDialog::ControlsBlock() {
    // The ID is fetched from the field first; otherwise the check below would judge the text of
    // the last exchange.
    Take();
    // Only what a block can hold is written: no rate, or an ID that is no byte, is refused
    // here rather than stored as something the operator did not choose.
    const std::optional<uint8_t> baudCode = SelectedBaudCode(m_cbBaud);
    if (!baudCode) {
        ShowMessage(this, MessageKind::Failure, tr("请选择波特率"));
        return std::nullopt;
    }
    const std::optional<uint8_t> deviceId = ParseDeviceId(m_strDevId.toStdString());
    if (!deviceId) {
        ShowMessage(this, MessageKind::Failure, tr("设备ID应为0到255之间的整数"));
        return std::nullopt;
    }
    ConfigBlock block = BlockFromControls(*baudCode, *deviceId);
    // Before the first read or file there is nothing to keep, and the block stands as the controls
    // built it. Afterwards the kept bytes overwrite what the controls gave.
    if (m_valuesBlock) {
        KeepSwitchAsRead(m_chk485, block, *m_valuesBlock, kRs485Flag);
        KeepSwitchAsRead(m_chkMp3, block, *m_valuesBlock, kMp3Flag);
        KeepSwitchAsRead(m_chkSpare, block, *m_valuesBlock, kSpareFlag);
        KeepValuesAsRead(block, *m_valuesBlock);
        // Bytes may have changed since the block was built, so sealing has to come after the last
        // of them is put back.
        SealConfigBlock(block);
    }
    return block;
}

void SettingsDialog::OnWriteConfig() {
    if (DeviceExchangeRunning())
        return;
    if (!g_hPort) {
        ShowMessage(this, MessageKind::Failure, tr("请连接设备：先打开串口"));
        return;
    }
    const std::optional<ConfigBlock> written = ControlsBlock();
    // The controls are checked before the question, so nobody is asked to confirm a write that
    // would then be refused for its rate or ID.
    if (!written || !ConfirmWrite())
        return;
    const ConfigBlock& block = *written;
    ConfigBlock stored;
    ConfigWriteOutcome outcome = ConfigWriteOutcome::NotWritten;
    bool leavesServerRate = false;
    RunDeviceExchange(this, ExchangeLengthFor(OpenPortIsNetwork()), [&] {
        // Determined before the write, but told only if the read-back shows that the block was
        // stored.
        leavesServerRate = WriteLeavesServerRate(block);
        outcome = WriteConfigAndReadBack(block, stored);
    });
    // The unit may have stored what reached it before the line went: the lost line is told
    // with that.
    if (outcome == ConfigWriteOutcome::MaybeStored) {
        // This has to come before CloseLostLine(), whose general message would hide that the unit
        // may already hold the new settings.
        ClosePort();
        emit PortLost();
        ShowMessage(this, MessageKind::Failure,
                    tr("设置已发送，但设备应答前连接已断开：设备可能已保存。请重新连接后读取确认"));
        return;
    }
    if (CloseLostLine())
        return;
    switch (outcome) {
    case ConfigWriteOutcome::Stored:
        // The written block becomes the base for both records: a later write keeps odd values from
        // it and, with m_shown at Unit, no longer asks. This holds too when the unit held the
        // other form before.
        m_unitBlock = block;
        m_valuesBlock = block;
        m_shown = Shown::Unit;
        SetNote(tr("已写入设备：语音控制器断电重启后生效。"));
        emit UnitWritten(block);
        ShowMessage(this, MessageKind::Success, tr("设置成功：语音控制器断电重启后生效"));
        if (leavesServerRate)
            ShowMessage(this, MessageKind::Failure,
                        tr("波特率由网络服务器设定：请将服务器的波特率改为 "
                           "%1，否则设备重新上电后将无法连接")
                            .arg(RateFromBaudCode(block.bytes[kBaudCode]).value_or(0)));
        return;
    case ConfigWriteOutcome::NoReadBack:
        // The unit acknowledged the write: it is not called failed, nor confirmed.
        m_unitBlock = block;
        m_valuesBlock = block;
        m_shown = Shown::Unit;
        SetNote(tr("已写入设备，但读回没有有效应答。"));
        emit UnitWritten(block);
        ShowMessage(this, MessageKind::Failure,
                    tr("设置已写入，但读回时没有收到有效应答：请将语音控制器断电重启后读取确认"));
        return;
    case ConfigWriteOutcome::Differs: {
        const std::vector<ConfigPart> parts = DifferingParts(block, stored);
        // Counted, so that English can say "differs" of one part and "differ" of more.
        ShowMessage(this, MessageKind::Failure,
                    tr("设置失败：读回的%1与写入的不同", nullptr, static_cast<int>(parts.size()))
                        .arg(PartNames(parts)));
        return;
    }
    // MaybeStored has already returned above, so NotWritten is the outcome that reaches the
    // message below.
    case ConfigWriteOutcome::NotWritten:
    case ConfigWriteOutcome::MaybeStored:
        break;
    }
    ShowMessage(this, MessageKind::Failure, tr("设置失败：没有收到有效应答，请检查接线后重试"));
}

QString SettingsDialog::PartNames(const std::vector<ConfigPart>& parts) {
    // By ConfigPart, in the words of the dialogs' own labels.
    const QString names[] = {tr("波特率"),  tr("设备ID"),  tr("输入设置"),
                             tr("485通讯"), tr("MP3播放"), tr("备用")};
    QStringList listed;
    // The part's number is the index into the names, so their order must follow ConfigPart, and a
    // new part needs its name at the same position.
    for (const ConfigPart part : parts)
        listed.append(names[static_cast<std::size_t>(part)]);
    // One name stands alone and no names give an empty text; from two on, the last is split off
    // for its own separator.
    if (listed.size() < 2)
        return listed.join(QString());
    // "A、B、C" in Chinese; "A, B and C" in English, where "、" becomes ", " and the last
    // separator " and ".
    const QString last = listed.takeLast();
    return listed.join(tr("、")) + tr("、", "before the last of several parts") + last;
}

void SettingsDialog::OnReadConfig() {
    if (DeviceExchangeRunning())
        return;
    if (!g_hPort) {
        ShowMessage(this, MessageKind::Failure, tr("请连接设备：先打开串口"));
        return;
    }
    ConfigBlock block;
    const ReadOutcome read = ReadUnitBlock(block);
    if (read == ReadOutcome::LineLost)
        return;
    if (read == ReadOutcome::Failed) {
        // Unlike a failed read at opening, this leaves m_shown and the note alone, since the
        // controls may still show an earlier read or a file.
        ShowMessage(this, MessageKind::Failure, tr("读取失败：没有收到有效应答，请检查接线后重试"));
        return;
    }
    ShowRead(block);
    // A block of the other form is told by the note, with the way to its dialog.
    if (m_shown == Shown::Unit)
        ShowMessage(this, MessageKind::Success, tr("读取完成"));
}

bool SettingsDialog::CloseLostLine() {
    if (!PortLineLost())
        return false;
    // The port is closed before the signal, so receivers find it closed, and the message comes
    // after both.
    ClosePort();
    emit PortLost();
    ShowMessage(this, MessageKind::Failure, tr("串口已断开：请检查连接线，然后重新打开串口"));
    return true;
}

std::optional<ConfigBlock> SettingsDialog::SavableBlock() {
    // An empty result has already been explained by ControlsBlock(), so it passes through without
    // a second message.
    const std::optional<ConfigBlock> block = ControlsBlock();
    QString refusal;
    if (block && FitOfProfile(*block, refusal) == ProfileFit::Refused) {
        ShowMessage(this, MessageKind::Failure, tr("无法保存配置文件：%1").arg(refusal));
        return std::nullopt;
    }
    return block;
}

void SettingsDialog::OnSaveFile() {
    // What cannot be saved is told before a file is chosen for it.
    const std::optional<ConfigBlock> block = SavableBlock();
    if (!block)
        return;
    QFileDialog* dialog =
        NewFileDialog(this, tr("保存配置到文件"), RememberedProfileFolder(), QFileDialog::AnyFile,
                      tr("配置文件 (*.json);;所有文件 (*)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    const std::string_view form = FormName(FormOf(*block));
    // The suggested name joins the form and the device ID, so for ID 12 it ends in "-id12.json".
    dialog->selectFile(QStringLiteral("%1-id%2.json")
                           .arg(QString::fromUtf8(form.data(), static_cast<qsizetype>(form.size())))
                           .arg(block->bytes[kDeviceId]));
    // Only the path is handed on. open() returns at once and this function's block is gone by the
    // time a file is chosen, so SaveProfile() builds it again from the controls.
    connect(dialog, &QFileDialog::fileSelected, this, &SettingsDialog::SaveProfile);
    dialog->open();
}

bool SettingsDialog::SaveProfile(const QString& path) {
    const std::optional<ConfigBlock> block = SavableBlock();
    if (!block)
        return false;
    QString failure;
    if (!SaveProfileFile(path, *block, failure)) {
        ShowMessage(this, MessageKind::Failure, tr("无法保存配置文件：%1").arg(failure));
        return false;
    }
    // Recorded only after a successful save, so a folder that could not be written to is not
    // offered next time.
    RememberProfileFolder(path);
    QString unused;
    // The file is already in place here, so a partial fit brings a notice but still counts as
    // saved.
    if (FitOfProfile(*block, unused) == ProfileFit::Changed)
        ShowMessage(this, MessageKind::Failure,
                    tr("已保存，但文件只保存各项设置：标为“未知”的值和本窗口不显示的位没有保存"));
    return true;
}

void SettingsDialog::OnLoadFile() {
    QFileDialog* dialog =
        NewFileDialog(this, tr("从文件载入配置"), RememberedProfileFolder(),
                      QFileDialog::ExistingFile, tr("配置文件 (*.json);;所有文件 (*)"));
    connect(dialog, &QFileDialog::fileSelected, this, &SettingsDialog::LoadProfile);
    dialog->open();
}

void SettingsDialog::LoadProfile(const QString& path) {
    // Recorded before the file is parsed, so a refused file still makes its folder the next
    // starting point.
    RememberProfileFolder(path);
    QString refusal;
    const std::optional<ConfigProfile> profile = LoadProfileFile(path, refusal);
    if (!profile) {
        ShowMessage(this, MessageKind::Failure, tr("无法载入配置文件：%1").arg(refusal));
        return;
    }
    const ProfileFile file{path, profile->block};
    if (IsOwnForm(file.block)) {
        ShowProfile(file);
        return;
    }
    // Declining leaves the controls, note and records as they were.
    if (!AskToProceed(this, OtherFormFileQuestion().arg(QFileInfo(path).fileName()),
                      OpenOtherFormText()))
        return;
    // Stored before the run ends, because whoever opened the dialog takes the file from
    // FileForOtherForm() afterwards.
    m_fileForOtherForm = file;
    EndDialog(kOpenOtherForm);
}

void SettingsDialog::ShowProfile(const ProfileFile& file) {
    // What the unit holds stays as known: "设置" asks as it would have before.
    m_valuesBlock = file.block;
    ShowBlock(file.block);
    Push();
    // Unescaped, a name such as "a<b>.json" would lose its "<b>" in the note, and one containing
    // "<a " would make SetNote() treat the note as holding a link.
    SetNote(tr("显示的是文件 %1 中的配置：按“设置”写入设备。")
                .arg(QFileInfo(file.path).fileName().toHtmlEscaped()));
}
