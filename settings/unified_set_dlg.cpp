#include "settings/unified_set_dlg.h"

#include "protocol/config_block.h"
#include "res/dialog_129.h"
#include "settings/combo_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

CUnifiedSetDlg::CUnifiedSetDlg(QWidget* parent)
    : SettingsDialog(kDialog129,
                     {IDC_UNIFIED_BAUD, IDC_UNIFIED_DEV_ID, IDC_UNIFIED_485, IDC_UNIFIED_MP3,
                      IDC_UNIFIED_SPARE},
                     parent),
      m_chkStopOnOpen(Check(IDC_UNIFIED_STOP_ON_OPEN)), m_cbPlayCtl(Combo(IDC_UNIFIED_PLAY_CTL)),
      m_cbInputMode(Combo(IDC_UNIFIED_INPUT_MODE)) {
    m_strDevId = QStringLiteral("1");
    FillPlayList(m_cbPlayCtl, 0);
    FillModeList(m_cbInputMode, kUnifiedModeCount);
    m_chkStopOnOpen->hide();
    FillBaudList(m_cbBaud);
    Push();

    connect(Button(IDC_UNIFIED_WRITE), &QPushButton::clicked, this, &CUnifiedSetDlg::OnWriteConfig);
    connect(Button(IDC_UNIFIED_READ), &QPushButton::clicked, this, &CUnifiedSetDlg::OnReadConfig);
    // Also a read's selection runs the rule; typing into the box sends no change.
    connect(m_cbInputMode, &QComboBox::currentIndexChanged, this,
            &CUnifiedSetDlg::OnSelchangeInputMode);
}

void CUnifiedSetDlg::OnSelchangeInputMode() {
    ApplyModeRule();
}

void CUnifiedSetDlg::ApplyModeRule() {
    const int mode = m_cbInputMode->currentIndex();
    m_chkStopOnOpen->setVisible(IsLoopMode(mode));
    // Multi-input loop play has no play control of its own, yet the hidden choice is still
    // written, by this mode's list: the list keeps the choice but becomes that list, or a
    // loop mode's two items would be written as other play controls than they name.
    if (mode == static_cast<int>(InputMode::MultiLoop)) {
        m_cbPlayCtl->hide();
        RefillPlayListKeeping(m_cbPlayCtl, mode);
        return;
    }
    m_cbPlayCtl->show();
    FillPlayList(m_cbPlayCtl, mode);
}

ConfigBlock CUnifiedSetDlg::BlockFromControls(uint8_t baudCode, uint8_t deviceId) const {
    UnifiedSettings settings;
    TakeSharedFields(settings, baudCode, deviceId);
    settings.inputMode = InputModeFromIndex(m_cbInputMode->currentIndex());
    settings.playControl =
        PlayControlFromSelection(m_cbInputMode->currentIndex(), m_cbPlayCtl->currentIndex());
    settings.stopOnOpen = m_chkStopOnOpen->isChecked();
    return EncodeUnifiedBlock(settings);
}

void CUnifiedSetDlg::ShowBlock(const ConfigBlock& block) {
    const UnifiedSettings settings = DecodeUnifiedBlock(block);
    ShowRateAndId(settings);
    SelectIndexOrNone(m_cbInputMode, static_cast<int>(settings.inputMode));
    ApplyModeRule();
    m_chkStopOnOpen->setChecked(settings.stopOnOpen);
    SelectPlayControl(m_cbPlayCtl, settings.playControl);
    ShowSwitches(settings);
}
