#include "settings/unified_set_dlg.h"

#include "protocol/config_block.h"
#include "res/dialog_129.h"
#include "settings/combo_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>

CUnifiedSetDlg::CUnifiedSetDlg(QWidget* parent)
    : SettingsDialog(kDialog129,
                     {IDC_UNIFIED_BAUD, IDC_UNIFIED_DEV_ID, IDC_UNIFIED_485, IDC_UNIFIED_MP3,
                      IDC_UNIFIED_SPARE, IDC_UNIFIED_SAVE_FILE, IDC_UNIFIED_LOAD_FILE},
                     {7, 180, 230}, parent),
      m_chkStopOnOpen(Check(IDC_UNIFIED_STOP_ON_OPEN)), m_cbPlayCtl(Combo(IDC_UNIFIED_PLAY_CTL)),
      m_cbInputMode(Combo(IDC_UNIFIED_INPUT_MODE)) {
    m_strDevId = QStringLiteral("1");
    FillPlayList(m_cbPlayCtl, 0);
    FillModeList(m_cbInputMode, kUnifiedModeCount);
    m_chkStopOnOpen->hide();
    FillBaudList(m_cbBaud);
    Push();
    SetTabOrder({IDC_UNIFIED_INPUT_MODE, IDC_UNIFIED_PLAY_CTL, IDC_UNIFIED_STOP_ON_OPEN,
                 IDC_UNIFIED_BAUD, IDC_UNIFIED_DEV_ID, IDC_UNIFIED_485, IDC_UNIFIED_MP3,
                 IDC_UNIFIED_SPARE, IDC_UNIFIED_WRITE, IDC_UNIFIED_READ, IDC_UNIFIED_SAVE_FILE,
                 IDC_UNIFIED_LOAD_FILE});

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
    const int mode = SelectedMode(m_cbInputMode);
    m_chkStopOnOpen->setVisible(IsLoopMode(mode));
    // Multi-input loop play has no play control of its own: its list is hidden, and like
    // every mode change the choice goes back to the list's first item, which writes none.
    m_cbPlayCtl->setVisible(mode != static_cast<int>(InputMode::MultiLoop));
    FillPlayList(m_cbPlayCtl, mode);
}

ConfigBlock CUnifiedSetDlg::BlockFromControls(uint8_t baudCode, uint8_t deviceId) const {
    UnifiedSettings settings;
    TakeSharedFields(settings, baudCode, deviceId);
    const int mode = SelectedMode(m_cbInputMode);
    settings.inputMode = InputModeFromIndex(mode);
    settings.playControl = SelectedPlay(m_cbPlayCtl, mode).play;
    settings.stopOnOpen = m_chkStopOnOpen->isChecked();
    return EncodeUnifiedBlock(settings);
}

void CUnifiedSetDlg::KeepValuesAsRead(ConfigBlock& block, const ConfigBlock& read) const {
    if (SelectedPlay(m_cbPlayCtl, SelectedMode(m_cbInputMode)).keepBitsRead)
        SetStoredPlayBits(block, kUnifiedPlayBits, StoredPlayBits(read, kUnifiedPlayBits));
    // The per-input bytes mean nothing to a unified unit, and go back as they came.
    if (IsOwnForm(read))
        std::copy(read.bytes.begin() + kNoSampleMask, read.bytes.begin() + kRs485Flag,
                  block.bytes.begin() + kNoSampleMask);
}

void CUnifiedSetDlg::ShowBlock(const ConfigBlock& block) {
    const UnifiedSettings settings = DecodeUnifiedBlock(block);
    ShowRateAndId(block);
    ShowMode(m_cbInputMode, static_cast<int>(settings.inputMode), kUnifiedModeCount);
    // A mode shown anew has refilled the list already; the same mode again has not.
    ApplyModeRule();
    m_chkStopOnOpen->setChecked(settings.stopOnOpen);
    ShowPlayBits(m_cbPlayCtl, StoredPlayBits(block, kUnifiedPlayBits));
    ShowSwitches(block);
}

bool CUnifiedSetDlg::IsOwnForm(const ConfigBlock& block) const {
    return IsUnifiedBlock(block);
}

QString CUnifiedSetDlg::OtherFormNote() const {
    return tr("设备保存的是分路设置，本窗口不能显示各路的设置。") +
           QStringLiteral("<br><a href=\"other\">%1</a>").arg(OpenOtherFormText());
}

QString CUnifiedSetDlg::OtherFormQuestion() const {
    return tr("设备保存的是分路设置，写入将以统一设置替换各路的设置。仍要写入吗？");
}

QString CUnifiedSetDlg::OtherFormFileQuestion() const {
    return tr("文件 %1 保存的是分路设置，本窗口不能显示。要在“分路设置”中打开它吗？");
}

QString CUnifiedSetDlg::OpenOtherFormText() const {
    return tr("打开分路设置");
}
