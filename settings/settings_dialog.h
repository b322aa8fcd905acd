#pragma once
// What the two settings dialogs share: the rate, device ID and switch controls, the device
// ID's text member, the read as the dialog opens, the note line that says whose values the
// dialog shows, the write and read exchanges with their messages, and saving and loading
// the configuration as a file (the JSON of zarqctl's config read and config write).

#include "protocol/config_block.h"
#include "settings/combo_lists.h"
#include "ui/template_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <optional>

class QLabel;

// The controls that both forms have, each at its own identifier.
struct SharedControlIds {
    int baud, devId, rs485, mp3, spare, saveFile, loadFile;
};

// Where a dialog's note line goes, in dialog units: its left edge, top and width. The
// dialog grows when the line needs more room than the template leaves below it.
struct NoteArea {
    int x, y, cx;
};

class SettingsDialog : public TemplateDialog {
    Q_OBJECT
public:
    // The result of a run that the operator ended to open the other form's dialog: from
    // the note of a block of that form, or for a file of that form (FileForOtherForm()).
    // UnitBlock() is the block read, if any.
    static constexpr int kOpenOtherForm = 3;

    // A configuration file and the block it holds.
    struct ProfileFile {
        QString path;
        ConfigBlock block;
    };

    // Device ID text last exchanged with the device ID field.
    QString m_strDevId;

    // As the dialog opens: reads the unit's configuration and shows it; the note says when
    // it could not, or when the unit holds the other form.
    void ShowUnit();
    // Shows a block that the other form's dialog read, as if read here.
    void ShowUnitBlock(const ConfigBlock& block);
    // The block last read from the unit or stored in it; nothing before.
    const std::optional<ConfigBlock>& UnitBlock() const { return m_unitBlock; }

    // "从文件载入…" once its file is chosen: shows the file's configuration in the controls,
    // and writes nothing until "设置". A file of the other form is offered to that form's
    // dialog, which the run then ends for; a file that gives none is refused in a box with
    // zarqctl's one-line reason.
    void LoadProfile(const QString& path);
    // Shows a file's configuration, of this dialog's form, as LoadProfile does.
    void ShowProfile(const ProfileFile& file);
    // The file of the other form that the run was ended for.
    const std::optional<ProfileFile>& FileForOtherForm() const { return m_fileForOtherForm; }
    // "保存到文件…" once its file is chosen: saves what "设置" would write; true when saved.
    bool SaveProfile(const QString& path);

signals:
    // An exchange found the line lost (hung up, I/O error); the port is closed already.
    void PortLost();
    // A valid block came from the unit.
    void UnitRead(const ConfigBlock& block);
    // The unit acknowledged the block written (whether or not the read-back came).
    void UnitWritten(const ConfigBlock& block);

protected:
    SettingsDialog(const DialogTemplate& dialogTemplate, const SharedControlIds& ids,
                   const NoteArea& note, QWidget* parent);

    void Take() override;
    void Push() override;

    // "设置": sends the block the controls describe, reads it back and reports the outcome:
    // success only when the unit holds what was written.
    void OnWriteConfig();
    // "读取": shows the stored block in the controls, or leaves them alone when the read fails.
    void OnReadConfig();

    // The block the controls describe, with the rate and device ID already checked.
    virtual ConfigBlock BlockFromControls(uint8_t baudCode, uint8_t deviceId) const = 0;
    // What of `read` the block keeps that the controls show as read (an input's play bits,
    // the bytes this form does not show); the caller seals.
    virtual void KeepValuesAsRead(ConfigBlock& block, const ConfigBlock& read) const = 0;
    // Shows a valid block; sets m_strDevId, and the caller pushes.
    virtual void ShowBlock(const ConfigBlock& block) = 0;
    // True for a block of this dialog's form.
    virtual bool IsOwnForm(const ConfigBlock& block) const = 0;
    // The note for a block of the other form, with a link that opens its dialog, and the
    // question before writing over such a block.
    virtual QString OtherFormNote() const = 0;
    virtual QString OtherFormQuestion() const = 0;
    // The question for a file of the other form (%1: its name), and the button that opens
    // the other form's dialog: "打开分路设置".
    virtual QString OtherFormFileQuestion() const = 0;
    virtual QString OpenOtherFormText() const = 0;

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
    void ShowRateAndId(const ConfigBlock& block);
    void ShowSwitches(const ConfigBlock& block);

    QComboBox* m_cbBaud;
    QCheckBox* m_chk485;
    QCheckBox* m_chkMp3;
    QCheckBox* m_chkSpare;

private:
    // Whose values the controls show.
    enum class Shown { Defaults, ReadFailed, Unit, OtherForm };

    // "波特率、设备ID", or in English "rate and device ID", for a read-back that differs.
    static QString PartNames(const std::vector<ConfigPart>& parts);

    // After an exchange: a lost line closes the port and is told once, in place of the
    // exchange's own outcome. True then.
    bool CloseLostLine();
    // The configuration read with a busy cursor; a lost line is told and closed.
    enum class ReadOutcome { Read, Failed, LineLost };
    ReadOutcome ReadUnitBlock(ConfigBlock& block);
    // A read that came: the controls, the note and UnitRead.
    void ShowRead(const ConfigBlock& block);
    // Writing values that are not the unit's asks first; true to go on.
    bool ConfirmWrite();
    void SetNote(const QString& text);

    // The block the controls describe, as "设置" writes it; nothing, told in a box, when
    // the rate or the device ID is none a block holds.
    std::optional<ConfigBlock> ControlsBlock();
    // The same for a file: nothing, told in a box, also when its file would be refused.
    std::optional<ConfigBlock> SavableBlock();
    void OnSaveFile();
    void OnLoadFile();

    int m_devIdField;
    NoteArea m_noteArea;
    QLabel* m_note;
    Shown m_shown = Shown::Defaults;
    std::optional<ConfigBlock> m_unitBlock;
    // The block whose values the controls show as they came, from the unit or a file: what
    // a value shown as read keeps.
    std::optional<ConfigBlock> m_valuesBlock;
    std::optional<ProfileFile> m_fileForOtherForm;
};
