/*
 * Lets one test body serve both settings dialogs: a SettingsKind is turned into the control ids,
 * the row name, the simulated unit and the dialog object that belong to it. A test usually builds
 * the unit with UnitOf(), then the dialog with MakeSettingsDialog(), and reaches the controls
 * through IdsOf(). ExpectWrittenBack() drives a complete read and write on top of these and checks
 * both the bytes sent and the block stored.
 */
#include "settings_kind.h"

#include "protocol/commands.h"
#include "protocol/hex_text.h"
#include "protocol/plain_frame.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"

#include <QLabel>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

// The values are matched to the fields of SettingsIds by position, so both lists must keep the
// order read, write, devId, baud, rs485, mp3, spare. All are plain ints, and the compiler would
// not notice a swap.
SettingsIds IdsOf(SettingsKind kind) {
    if (kind == SettingsKind::Unified)
        return {IDC_UNIFIED_READ, IDC_UNIFIED_WRITE, IDC_UNIFIED_DEV_ID, IDC_UNIFIED_BAUD,
                IDC_UNIFIED_485,  IDC_UNIFIED_MP3,   IDC_UNIFIED_SPARE};
    return {IDC_CHANNEL_READ, IDC_CHANNEL_WRITE, IDC_CHANNEL_DEV_ID, IDC_CHANNEL_BAUD,
            IDC_CHANNEL_485,  IDC_CHANNEL_MP3,   IDC_CHANNEL_SPARE};
}

const char* KindName(SettingsKind kind) {
    return kind == SettingsKind::Unified ? "unified" : "per-channel";
}

ZarqOptions UnitOf(SettingsKind kind, ZarqOptions options) {
    // A block given by the caller wins. The one filled in has 00 in byte 3, without the mark 80
    // that makes a block unified.
    if (kind == SettingsKind::Channel && !options.storedConfig)
        options.storedConfig = SealedBlock("B8 01 00");
    return options;
}

QString NoteOf(const SettingsDialog& dialog) {
    const auto* note = dialog.findChild<QLabel*>(QStringLiteral("unitNote"));
    // Returns a readable text if there is no such label, so a comparison fails with a message and
    // not with a null pointer.
    return note ? note->text() : QStringLiteral("no note");
}

std::unique_ptr<SettingsDialog> MakeSettingsDialog(SettingsKind kind, QWidget* parent) {
    if (kind == SettingsKind::Unified)
        return std::make_unique<CUnifiedSetDlg>(parent);
    return std::make_unique<CChannelSetDlg>(parent);
}

void ChangeSomething(SettingsKind kind, TemplateDialog& dialog) {
    dialog.Combo(IdsOf(kind).baud)->setCurrentIndex(5);
    if (kind == SettingsKind::Unified) {
        dialog.Combo(IDC_UNIFIED_INPUT_MODE)->setCurrentIndex(3);
        dialog.Check(IDC_UNIFIED_STOP_ON_OPEN)->setChecked(true);
        dialog.Check(IDC_UNIFIED_MP3)->setChecked(true);
        return;
    }
    dialog.Combo(kChannelInputs[0].modeId)->setCurrentIndex(3);
    dialog.Check(kChannelInputs[4].stopId)->setChecked(true);
    dialog.Combo(kChannelInputs[9].playId)->setCurrentIndex(2);
    dialog.Check(IDC_CHANNEL_485)->setChecked(true);
}

void ExpectWrittenBack(SettingsKind kind, TemplateDialog& dialog, SimulatedPort& sim,
                       const ConfigBlock& block) {
    sim.Device().SetStoredConfig(block);
    sim.TakeMessages();
    dialog.Button(IdsOf(kind).read)->click();
    dialog.Button(IdsOf(kind).write)->click();
    QCOMPARE(sim.Messages(), (QStringList{"读取完成", "设置成功：语音控制器断电重启后生效"}));
    // The write, then its read-back.
    const std::vector<ReceivedFrame> frames = sim.Device().Frames();
    // Guards the index size() - 2 below. On failure it leaves this helper only; the calling test
    // carries on with its next statement.
    QVERIFY(frames.size() >= 2);
    // Compared as hex text, so a failure prints both frames in full.
    QCOMPARE(QString::fromStdString(HexText(frames[frames.size() - 2].bytes)),
             QString::fromStdString(HexText(BuildPlainFrame(0, CMD_WRITE_CONFIG, block.bytes))));
    QCOMPARE(frames.back().bytes, BuildPlainFrame(0, CMD_READ_CONFIG));
    QVERIFY(sim.Device().StoredConfig() == block);
}
