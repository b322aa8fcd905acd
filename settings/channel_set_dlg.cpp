/*
 * Edits a separate mode, play control and stop flag for each input. The base class drives the
 * exchanges: a write calls BlockFromControls to gather the controls, a read calls ShowBlock to
 * fill them. Once the dialog is built, mode changes by hand or by a read pass through
 * ApplyChannelModeRule, which rebuilds that input's play list and so drops its selection; code
 * that sets both must set the mode first and the play control last.
 */
#include "settings/channel_set_dlg.h"

#include "protocol/config_block.h"
#include "res/dialog_130.h"
#include "settings/combo_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

// The loops below index the member arrays, kInputCount long, by position in kChannelInputs, so a
// longer table would run past their ends.
static_assert(kChannelInputs.size() == kInputCount);

CChannelSetDlg::CChannelSetDlg(QWidget* parent)
    : SettingsDialog(kDialog130,
                     {IDC_CHANNEL_BAUD, IDC_CHANNEL_DEV_ID, IDC_CHANNEL_485, IDC_CHANNEL_MP3,
                      IDC_CHANNEL_SPARE},
                     parent) {
    for (std::size_t n = 0; n < kChannelInputs.size(); ++n) {
        m_cbChanMode[n] = Combo(kChannelInputs[n].modeId);
        m_cbChanPlay[n] = Combo(kChannelInputs[n].playId);
        m_chkChanStop[n] = Check(kChannelInputs[n].stopId);
    }
    for (QComboBox* play : m_cbChanPlay)
        FillPlayList(play, 0);
    for (QComboBox* mode : m_cbChanMode)
        FillModeList(mode, kChannelModeCount);
    FillBaudList(m_cbBaud);
    m_strDevId = QStringLiteral("1");
    Push();

    connect(Button(IDC_CHANNEL_READ), &QPushButton::clicked, this, &CChannelSetDlg::OnReadConfig);
    connect(Button(IDC_CHANNEL_WRITE), &QPushButton::clicked, this, &CChannelSetDlg::OnWriteConfig);
    // Connected only now: filling selected each mode box's first item, and the stop boxes stay
    // visible until their input's first real mode change.
    for (int input = 0; input < kInputCount; ++input)
        connect(m_cbChanMode[static_cast<std::size_t>(input)], &QComboBox::currentIndexChanged,
                this, [this, input] { OnSelchangeChannelMode(input); });
}

void CChannelSetDlg::OnSelchangeChannelMode(int input) {
    ApplyChannelModeRule(input);
}

void CChannelSetDlg::ApplyChannelModeRule(int input) {
    const auto n = static_cast<std::size_t>(input);
    const int mode = m_cbChanMode[n]->currentIndex();
    // Hiding leaves the check mark as it was, and BlockFromControls still reads it.
    m_chkChanStop[n]->setVisible(IsLoopMode(mode));
    FillPlayList(m_cbChanPlay[n], mode);
}

ConfigBlock CChannelSetDlg::BlockFromControls(uint8_t baudCode, uint8_t deviceId) const {
    ChannelSettings settings;
    TakeSharedFields(settings, baudCode, deviceId);
    for (std::size_t n = 0; n < settings.inputs.size(); ++n) {
        const int mode = m_cbChanMode[n]->currentIndex();
        // A play index has a meaning only within the list its mode offers, so both go into the
        // lookup.
        settings.inputs[n] = {InputModeFromIndex(mode),
                              PlayControlFromSelection(mode, m_cbChanPlay[n]->currentIndex()),
                              m_chkChanStop[n]->isChecked()};
    }
    return EncodeChannelBlock(settings);
}

void CChannelSetDlg::ShowBlock(const ConfigBlock& block) {
    const ChannelSettings settings = DecodeChannelBlock(block);
    ShowRateAndId(settings);
    for (std::size_t n = 0; n < settings.inputs.size(); ++n)
        SelectIndexOrNone(m_cbChanMode[n], static_cast<int>(settings.inputs[n].mode));
    // Selecting the index a box already has sends no signal, so the rule is run here for each
    // input rather than left to the connection.
    for (int input = 0; input < kInputCount; ++input)
        ApplyChannelModeRule(input);
    for (std::size_t n = 0; n < settings.inputs.size(); ++n) {
        m_chkChanStop[n]->setChecked(settings.inputs[n].stopOnOpen);
        SelectPlayControl(m_cbChanPlay[n], settings.inputs[n].playControl);
    }
    ShowSwitches(settings);
}
