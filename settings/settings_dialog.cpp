/*
 * Carries the exchanges that both settings dialogs run with the device. A write takes the ID text
 * from its field, checks rate and ID, has the derived class build the block, then sends it and
 * reads it back; a read goes the other way through ShowBlock. Both need an open port, and both ask
 * CloseLostLine before they report, since a lost line takes the place of the result. Take and Push
 * move the device ID between its field and m_strDevId.
 */
#include "settings/settings_dialog.h"

#include "link/serial_port.h"
#include "protocol/config_exchange.h"
#include "ui/busy_cursor.h"
#include "ui/message_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

SettingsDialog::SettingsDialog(const DialogTemplate& dialogTemplate, const SharedControlIds& ids,
                               QWidget* parent)
    : TemplateDialog(dialogTemplate, parent), m_cbBaud(Combo(ids.baud)), m_chk485(Check(ids.rs485)),
      m_chkMp3(Check(ids.mp3)), m_chkSpare(Check(ids.spare)), m_devIdField(ids.devId) {}

void SettingsDialog::Take() {
    m_strDevId = Edit(m_devIdField)->text();
}

void SettingsDialog::Push() {
    Edit(m_devIdField)->setText(m_strDevId);
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // A focused push button takes Enter itself; anywhere else Enter is the dialog's OK.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With no focus widget the cast gives null, so Enter counts as OK then too.
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        // Without the take, the main window would read an ID text older than the last edit.
        Take();
        EndDialog(IDOK);
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

void SettingsDialog::OnWriteConfig() {
    if (!g_hPort) {
        ShowMessage(this, MessageKind::Failure, tr("请连接设备"));
        return;
    }
    // Brings m_strDevId up to date, as the ID check below parses the member and not the field.
    Take();
    // Only what a block can hold is written: no rate, or an ID that is no byte, is refused
    // here rather than stored as something the operator did not choose.
    const std::optional<uint8_t> baudCode = SelectedBaudCode(m_cbBaud);
    if (!baudCode) {
        ShowMessage(this, MessageKind::Failure, tr("请选择波特率"));
        return;
    }
    const std::optional<uint8_t> deviceId = ParseDeviceId(m_strDevId.toStdString());
    if (!deviceId) {
        ShowMessage(this, MessageKind::Failure, tr("设备ID应为0到255之间的整数"));
        return;
    }
    const ConfigBlock block = BlockFromControls(*baudCode, *deviceId);
    ConfigBlock stored;
    ConfigWriteOutcome outcome = ConfigWriteOutcome::NotWritten;
    bool leavesServerRate = false;
    {
        // The inner scope ends the busy cursor before a message is shown.
        BusyCursor busy;
        leavesServerRate = WriteLeavesServerRate(block);
        outcome = WriteConfigAndReadBack(block, stored);
    }
    if (CloseLostLine())
        return;
    switch (outcome) {
    case ConfigWriteOutcome::Stored:
        ShowMessage(this, MessageKind::Success, tr("设置成功"));
        if (leavesServerRate)
            ShowMessage(
                this, MessageKind::Failure,
                tr("波特率由网络服务器设定：请将服务器的波特率改为 %1，否则设备重新上电后将无法连接")
                    .arg(RateFromBaudCode(block.bytes[kBaudCode]).value_or(0)));
        return;
    case ConfigWriteOutcome::Differs:
        ShowMessage(this, MessageKind::Failure,
                    tr("设置失败：读回的%1与写入的不同").arg(PartNames(DifferingParts(block, stored))));
        return;
    // Neither case proves that the unit holds the block, so both end in the plain failure message.
    case ConfigWriteOutcome::NotWritten:
    case ConfigWriteOutcome::NoReadBack:
        break;
    }
    ShowMessage(this, MessageKind::Failure, tr("设置失败"));
}

QString SettingsDialog::PartNames(const std::vector<ConfigPart>& parts) {
    // By ConfigPart, in the words of the dialogs' own labels.
    const QString names[] = {tr("波特率"),  tr("设备ID"), tr("输入设置"),
                             tr("485通讯"), tr("MP3播放"), tr("备用")};
    QStringList listed;
    // The enumerator's value is the index, so the names above must stay in ConfigPart's order and
    // cover all of it.
    for (const ConfigPart part : parts)
        listed.append(names[static_cast<std::size_t>(part)]);
    return listed.join(tr("、"));
}

void SettingsDialog::OnReadConfig() {
    if (!g_hPort) {
        ShowMessage(this, MessageKind::Failure, tr("请连接设备"));
        return;
    }
    ConfigBlock block;
    bool read = false;
    {
        BusyCursor busy;
        read = ReadConfig(block);
    }
    if (CloseLostLine())
        return;
    if (!read) {
        ShowMessage(this, MessageKind::Failure, tr("读取失败"));
        return;
    }
    ShowBlock(block);
    // ShowBlock only sets m_strDevId; the ID field itself changes with this push.
    Push();
    ShowMessage(this, MessageKind::Success, tr("读取完成"));
}

bool SettingsDialog::CloseLostLine() {
    if (!PortLineLost())
        return false;
    ClosePort();
    emit PortLost();
    ShowMessage(this, MessageKind::Failure, tr("串口已断开"));
    return true;
}
