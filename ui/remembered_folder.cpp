/*
 * Stores one folder per key unchecked; reading tests that it is still a directory.
 */
#include "ui/remembered_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QSettings ProgramSettings() {
    // QSettings cannot be copied, so it is returned as an unnamed temporary.
    return QSettings(QStringLiteral("orvantis"), QStringLiteral("orvantis"));
}

QString RememberedFolder(const QString& key) {
    const QString folder = ProgramSettings().value(key).toString();
    // A vanished folder is passed over but its entry stays, so it counts again once it is back.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberFolder(const QString& key, const QString& folder) {
    ProgramSettings().setValue(key, folder);
}
