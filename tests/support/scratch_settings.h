#pragma once
// Qt's settings store in a fresh folder while it lives: a test neither reads nor writes the
// user's settings, and starts with nothing remembered. (Qt reads XDG_CONFIG_HOME only once a
// process, so the folder is set as Qt's path.)

#include "tests/support/scratch_dir.h"

#include <QSettings>
#include <QString>

class ScratchSettings {
public:
    ScratchSettings() {
        const QString path = QString::fromStdString(m_dir.Path().string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

private:
    ScratchDir m_dir{"settings"};
};
