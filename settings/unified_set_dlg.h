#pragma once
// "统一设置": one input mode, play control and stop-on-open for all inputs.

#include "settings/settings_dialog.h"

class CUnifiedSetDlg : public SettingsDialog {
    Q_OBJECT
public:
    // m_strDevId (field 1025) is "1" from construction on.
    explicit CUnifiedSetDlg(QWidget* parent = nullptr);

private:
    void OnSelchangeInputMode();
    void ApplyModeRule();

    ConfigBlock BlockFromControls(uint8_t baudCode, uint8_t deviceId) const override;
    void KeepValuesAsRead(ConfigBlock& block, const ConfigBlock& read) const override;
    void ShowBlock(const ConfigBlock& block) override;
    bool IsOwnForm(const ConfigBlock& block) const override;
    QString OtherFormNote() const override;
    QString OtherFormQuestion() const override;
    QString OtherFormFileQuestion() const override;
    QString OpenOtherFormText() const override;

    QCheckBox* m_chkStopOnOpen;
    QComboBox* m_cbPlayCtl;
    QComboBox* m_cbInputMode;
};
