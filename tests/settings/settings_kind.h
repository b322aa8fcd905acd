#pragma once
// Either settings dialog, for tests that hold for both.

#include "settings/settings_dialog.h"

#include <QMetaType>
#include <memory>

enum class SettingsKind { Unified, Channel };
Q_DECLARE_METATYPE(SettingsKind)

struct SettingsIds {
    int read, write, devId, baud, rs485, mp3, spare;
};

SettingsIds IdsOf(SettingsKind kind);

std::unique_ptr<SettingsDialog> MakeSettingsDialog(SettingsKind kind, QWidget* parent = nullptr);

// Changes a few controls from their opening state, as an operator might.
void ChangeSomething(SettingsKind kind, TemplateDialog& dialog);
