#pragma once
// What the two settings dialogs share: the device ID field and its text member, Enter as
// "take and close", and the write and read exchanges with their messages.

#include "protocol/config_block.h"
#include "ui/template_dialog.h"

#include <QString>

class SettingsDialog : public TemplateDialog {
    Q_OBJECT
public:
    // Device ID text last exchanged with the device ID field; the main window reads it after
    // the run.
    QString m_strDevId;

protected:
    SettingsDialog(const DialogTemplate& dialogTemplate, int devIdField, QWidget* parent);

    void Take() override;
    void Push() override;

    // Enter ends the run as accept after a take, unless a push button has the focus.
    void keyPressEvent(QKeyEvent* event) override;

    // "设置": sends the block the controls describe and reports the outcome.
    void OnWriteConfig();
    // "读取": shows the stored block in the controls, or leaves them alone when the read fails.
    void OnReadConfig();

    // The block the controls describe; the device ID comes from m_strDevId.
    virtual ConfigBlock BlockFromControls() const = 0;
    // Shows a valid block; sets m_strDevId, and the caller pushes.
    virtual void ShowBlock(const ConfigBlock& block) = 0;

private:
    int m_devIdField;
};
