/*
 * Edits a configuration block in which every input has its own mode, play control and stop box.
 * The constructor binds the controls through kChannelInputs and fills their lists. ShowBlock puts
 * a block on the screen, BlockFromControls encodes one from it, and KeepValuesAsRead carries over
 * stored bits that the controls do not decide. An input's mode determines its play list, so the
 * mode is handled before the play value throughout.
 */
#include "settings/channel_set_dlg.h"

#include "protocol/config_block.h"
#include "res/dialog_130.h"
#include "settings/combo_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

// The loops below count to either of the two for the same arrays, so they must agree.
static_assert(kChannelInputs.size() == kInputCount);

namespace {

// As the inputs stand, column by column, each mode, play and stop box in turn; then the
// communication and switch groups and the buttons, left to right.
std::vector<int> LayoutTabOrder() {
    std::vector<int> ids;
    // Differs from the template's order, which puts the communication group after input 12, input
    // 16 before 15 and "读取" before "设置".
    for (const ChannelInputControls& input : kChannelInputs)
        ids.insert(ids.end(), {input.modeId, input.playId, input.stopId});
    ids.insert(ids.end(), {IDC_CHANNEL_BAUD, IDC_CHANNEL_DEV_ID, IDC_CHANNEL_485, IDC_CHANNEL_MP3,
                           IDC_CHANNEL_SPARE, IDC_CHANNEL_WRITE, IDC_CHANNEL_READ,
                           IDC_CHANNEL_SAVE_FILE, IDC_CHANNEL_LOAD_FILE});
    return ids;
}

} // namespace

CChannelSetDlg::CChannelSetDlg(QWidget* parent)
    : SettingsDialog(kDialog130,
                     {IDC_CHANNEL_BAUD, IDC_CHANNEL_DEV_ID, IDC_CHANNEL_485, IDC_CHANNEL_MP3,
                      IDC_CHANNEL_SPARE, IDC_CHANNEL_SAVE_FILE, IDC_CHANNEL_LOAD_FILE},
                     {522, 150, 162}, parent) {
    // One index stands for the same input in the table and in all three arrays; input 1 is at 0.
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
    SetTabOrder(LayoutTabOrder());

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
    const int mode = SelectedMode(m_cbChanMode[n]);
    // Hiding leaves the check mark as it is, and BlockFromControls reads it even when the box
    // cannot be seen.
    m_chkChanStop[n]->setVisible(IsLoopMode(mode));
    FillPlayList(m_cbChanPlay[n], mode);
}

ConfigBlock CChannelSetDlg::BlockFromControls(uint8_t baudCode, uint8_t deviceId) const {
    ChannelSettings settings;
    TakeSharedFields(settings, baudCode, deviceId);
    for (std::size_t n = 0; n < settings.inputs.size(); ++n) {
        // The mode goes into SelectedPlay as well, because the items of the play list depend on
        // it.
        const int mode = SelectedMode(m_cbChanMode[n]);
        settings.inputs[n] = {InputModeFromIndex(mode), SelectedPlay(m_cbChanPlay[n], mode).play,
                              m_chkChanStop[n]->isChecked()};
    }
    return EncodeChannelBlock(settings);
}

void CChannelSetDlg::KeepValuesAsRead(ConfigBlock& block, const ConfigBlock& read) const {
    for (int input = 0; input < kInputCount; ++input) {
        const auto n = static_cast<std::size_t>(input);
        // For such a choice the encoded play bits give way to those in `read`; `read` itself is
        // not changed.
        if (SelectedPlay(m_cbChanPlay[n], SelectedMode(m_cbChanMode[n])).keepBitsRead)
            SetStoredPlayBits(block, input, StoredPlayBits(read, input));
    }
    // Byte 3 means nothing to a per-channel unit (its mark would make the block unified),
    // and goes back as it came.
    if (IsOwnForm(read))
        block.bytes[kUnifiedFlags] = read.bytes[kUnifiedFlags];
}

void CChannelSetDlg::ShowBlock(const ConfigBlock& block) {
    // A unified block is decoded in the same way, but what then appears is not the device's
    // settings; OtherFormNote has the text that says so.
    const ChannelSettings settings = DecodeChannelBlock(block);
    ShowRateAndId(block);
    for (std::size_t n = 0; n < settings.inputs.size(); ++n)
        ShowMode(m_cbChanMode[n], static_cast<int>(settings.inputs[n].mode), kChannelModeCount);
    // Called for every input because currentIndexChanged is not emitted when the mode shown was
    // already selected. It has to come between the modes and the play values: it refills the play
    // lists, and a selection made earlier would be lost.
    for (int input = 0; input < kInputCount; ++input)
        ApplyChannelModeRule(input);
    for (int input = 0; input < kInputCount; ++input) {
        const auto n = static_cast<std::size_t>(input);
        m_chkChanStop[n]->setChecked(settings.inputs[n].stopOnOpen);
        // Takes the raw bits from the block, not the decoded play value.
        ShowPlayBits(m_cbChanPlay[n], StoredPlayBits(block, input));
    }
    ShowSwitches(block);
}

bool CChannelSetDlg::IsOwnForm(const ConfigBlock& block) const {
    // There are two forms only: whatever is not marked as unified counts as per-channel.
    return !IsUnifiedBlock(block);
}

QString CChannelSetDlg::OtherFormNote() const {
    // The markup stays outside tr, so translations hold nothing but text.
    return tr("设备保存的是统一设置，各路显示的不是设备的设置。") +
           QStringLiteral("<br><a href=\"other\">%1</a>").arg(OpenOtherFormText());
}

QString CChannelSetDlg::OtherFormQuestion() const {
    return tr("设备保存的是统一设置，写入将以分路设置替换它。仍要写入吗？");
}

QString CChannelSetDlg::OtherFormFileQuestion() const {
    // %1 is returned unfilled: the caller puts in the file's name, and a translation has to keep
    // the mark.
    return tr("文件 %1 保存的是统一设置，本窗口不能显示。要在“统一设置”中打开它吗？");
}

QString CChannelSetDlg::OpenOtherFormText() const {
    return tr("打开统一设置");
}
