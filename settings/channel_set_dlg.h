#pragma once
// "分路设置": an input mode, play control and stop-on-open for each of the sixteen inputs.

#include "settings/settings_dialog.h"

#include <array>

class CChannelSetDlg : public SettingsDialog {
    Q_OBJECT
public:
    // m_strDevId (field 1059) is "1" from construction on.
    explicit CChannelSetDlg(QWidget* parent = nullptr);

private:
    // `input` is 0 for input 1.
    void OnSelchangeChannelMode(int input);
    void ApplyChannelModeRule(int input);

    ConfigBlock BlockFromControls(uint8_t baudCode, uint8_t deviceId) const override;
    void KeepValuesAsRead(ConfigBlock& block, const ConfigBlock& read) const override;
    void ShowBlock(const ConfigBlock& block) override;
    bool IsOwnForm(const ConfigBlock& block) const override;
    QString OtherFormNote() const override;
    QString OtherFormQuestion() const override;
    QString OtherFormFileQuestion() const override;
    QString OpenOtherFormText() const override;

    std::array<QComboBox*, kInputCount> m_cbChanMode{};
    std::array<QComboBox*, kInputCount> m_cbChanPlay{};
    std::array<QCheckBox*, kInputCount> m_chkChanStop{};
};
