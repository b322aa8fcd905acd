/*
 * Moves configurations between blocks and JSON files: loading goes from a path through the codec
 * to a block, and saving goes from a block to text and then to disk. The fit test makes the same
 * round trip in memory. Failures come back as text for the caller to show. Loading and saving
 * leave the remembered folder alone, so the caller records it.
 */
#include "settings/profile_file.h"

#include "ui/remembered_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kProfileFolderKey = QStringLiteral("settings/profileFolder");

QString Translate(const char* text) {
    return QCoreApplication::translate("ProfileFile", text);
}

} // namespace

QString RememberedProfileFolder() {
    return RememberedFolder(kProfileFolderKey);
}

void RememberProfileFolder(const QString& filePath) {
    RememberFolder(kProfileFolderKey, QFileInfo(filePath).absolutePath());
}

std::optional<ConfigProfile> LoadProfileFile(const QString& path, QString& refusal) {
    ProfileError error;
    std::optional<ConfigProfile> profile = LoadConfigProfile(path.toStdString(), error);
    if (!profile)
        refusal = QString::fromStdString(
            ProfileErrorText(error, QDir::toNativeSeparators(path).toStdString()));
    return profile;
}

ProfileFit FitOfProfile(const ConfigBlock& block, QString& refusal) {
    ProfileError error;
    // The block is turned into file text and parsed back, so the codec's own rules decide what
    // survives.
    const std::optional<ConfigProfile> back =
        ConfigFromProfileBytes(ConfigProfileText(block), error);
    if (!back) {
        refusal = QString::fromStdString(error.reason);
        return ProfileFit::Refused;
    }
    return back->block == block ? ProfileFit::Whole : ProfileFit::Changed;
}

bool SaveProfileFile(const QString& path, const ConfigBlock& block, QString& failure) {
    // The file is named, not Qt's reason, which is English whatever the window speaks.
    const QString shownPath = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        failure = Translate(QT_TRANSLATE_NOOP("ProfileFile", "无法创建 %1")).arg(shownPath);
        return false;
    }
    const std::string text = ConfigProfileText(block);
    // When the write fails, commit() is not reached and QSaveFile discards its temporary file, so
    // an earlier file at the path stays as it was.
    if (file.write(text.data(), static_cast<qint64>(text.size())) < 0 || !file.commit()) {
        failure = Translate(QT_TRANSLATE_NOOP("ProfileFile", "写入 %1 失败")).arg(shownPath);
        return false;
    }
    return true;
}
