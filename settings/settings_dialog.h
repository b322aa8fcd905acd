#pragma once
// What the two settings dialogs share: the rate, device ID and switch controls, the device
// ID's text member, Enter as "take and close", and the write and read exchanges with their
// messages.

#include "protocol/config_block.h"
#include "settings/combo_lists.h"
#include "ui/template_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QString>

// The controls that both forms have, each at its own identifier.
struct SharedControlIds {
    int baud, devId, rs485, mp3, spare;
};

class SettingsDialog : public TemplateDialog {
    Q_OBJECT
public:
    // Device ID text last exchanged with the device ID field; the main window reads it after
    // the run.
    QString m_strDevId;

signals:
    // An exchange found the line lost (hung up, I/O error); the port is closed already.
    void PortLost();

protected:
    SettingsDialog(const DialogTemplate& dialogTemplate, const SharedControlIds& ids,
                   QWidget* parent);

    void Take() override;
    void Push() override;

    // Enter ends the run as accept after a take, unless a push button has the focus.
    void keyPressEvent(QKeyEvent* event) override;

    // "设置": sends the block the controls describe, reads it back and reports the outcome:
    // success only when the unit holds what was written.
    void OnWriteConfig();
    // "读取": shows the stored block in the controls, or leaves them alone when the read fails.
    void OnReadConfig();

    // The block the controls describe, with the rate and device ID already checked.
    virtual ConfigBlock BlockFromControls(uint8_t baudCode, uint8_t deviceId) const = 0;
    // Shows a valid block; sets m_strDevId, and the caller pushes.
    virtual void ShowBlock(const ConfigBlock& block) = 0;

    // Rate, device ID and switches, which UnifiedSettings and ChannelSettings carry alike.
    template <class Settings>
    void TakeSharedFields(Settings& settings, uint8_t baudCode, uint8_t deviceId) const {
        settings.baudCode = baudCode;
        settings.deviceId = deviceId;
        settings.rs485Flag = m_chk485->isChecked();
        settings.mp3Flag = m_chkMp3->isChecked();
        settings.spareFlag = m_chkSpare->isChecked();
    }
    // Two steps, so that a read keeps its order: rate and ID before the inputs, switches after.
    template <class Settings> void ShowRateAndId(const Settings& settings) {
        m_cbBaud->setCurrentIndex(BaudIndexFromCode(settings.baudCode));
        m_strDevId = QString::number(settings.deviceId);
    }
    template <class Settings> void ShowSwitches(const Settings& settings) {
        m_chk485->setChecked(settings.rs485Flag);
        m_chkMp3->setChecked(settings.mp3Flag);
        m_chkSpare->setChecked(settings.spareFlag);
    }

    QComboBox* m_cbBaud;
    QCheckBox* m_chk485;
    QCheckBox* m_chkMp3;
    QCheckBox* m_chkSpare;

private:
    // "波特率、设备ID", for a read-back that differs.
    static QString PartNames(const std::vector<ConfigPart>& parts);

    // After an exchange: a lost line closes the port and is told once, in place of the
    // exchange's own outcome. True then.
    bool CloseLostLine();

    int m_devIdField;
};
