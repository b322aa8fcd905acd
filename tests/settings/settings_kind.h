#pragma once
// Either settings dialog, for tests that hold for both.

#include "settings/settings_dialog.h"
#include "simulated_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>
#include <memory>

enum class SettingsKind { Unified, Channel };
Q_DECLARE_METATYPE(SettingsKind)

inline constexpr SettingsKind kBothKinds[] = {SettingsKind::Unified, SettingsKind::Channel};

// "unified" or "per-channel", for the names of table rows.
const char* KindName(SettingsKind kind);

struct SettingsIds {
    int read, write, devId, baud, rs485, mp3, spare;
};

SettingsIds IdsOf(SettingsKind kind);

// A shown settings dialog of one kind and the controls that both kinds have.
template <class Dialog, SettingsKind kind> struct ShownSettings {
    Dialog dlg;
    const SettingsIds ids = IdsOf(kind);
    QComboBox* baud = dlg.Combo(ids.baud);
    QLineEdit* devId = dlg.Edit(ids.devId);
    QCheckBox* rs485 = dlg.Check(ids.rs485);
    QCheckBox* mp3 = dlg.Check(ids.mp3);
    QCheckBox* spare = dlg.Check(ids.spare);

    ShownSettings() { dlg.show(); }
    void Write() { dlg.Button(ids.write)->click(); }
    void Read() { dlg.Button(ids.read)->click(); }
    // 485, MP3 and spare, in that order.
    QList<bool> Switches() const {
        return {rs485->isChecked(), mp3->isChecked(), spare->isChecked()};
    }
};

// A unit that stores a block of the kind's own form (9600 BPS, ID 1, all off), so that the
// dialog reads it as its own.
ZarqOptions UnitOf(SettingsKind kind, ZarqOptions options = {});

// The dialog's note line, which says whose values it shows.
QString NoteOf(const SettingsDialog& dialog);

std::unique_ptr<SettingsDialog> MakeSettingsDialog(SettingsKind kind, QWidget* parent = nullptr);

// Changes a few controls from their opening state, as an operator might.
void ChangeSomething(SettingsKind kind, TemplateDialog& dialog);

// Stores `block` in the device, then presses "读取" and "设置" with nothing touched between:
// both succeed, and the write puts `block` on the line and into the device again.
void ExpectWrittenBack(SettingsKind kind, TemplateDialog& dialog, SimulatedPort& sim,
                       const ConfigBlock& block);
