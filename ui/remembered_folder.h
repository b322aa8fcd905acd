#pragma once
// What the windows keep between runs, in Qt's settings store (on Linux
// $XDG_CONFIG_HOME/orvantis/orvantis.conf), and the folders their file dialogs start in.

#include <QSettings>
#include <QString>

// The program's settings store.
QSettings ProgramSettings();

// The folder a file was last saved in or loaded from under `key`, while it exists; else the
// user's Documents folder, or the home folder where there is none (the working folder of an
// installed program is no place a user may write).
QString RememberedFolder(const QString& key);
void RememberFolder(const QString& key, const QString& folder);
