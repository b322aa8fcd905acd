#pragma once
// Configuration files in the windows: the profile codec of zarqctl, with Qt's paths, its safe
// saving, and the folder the file dialogs start in.

#include "profile/config_profile.h"

#include <QString>
#include <optional>

// The folder a configuration file was last saved in or loaded from, while it exists; else
// Documents. RememberProfileFolder takes the file's path.
QString RememberedProfileFolder();
void RememberProfileFolder(const QString& filePath);

// The file's configuration; nothing, with zarqctl's one-line reason naming the file as
// `path` has it ("/home/…/site.json: field \"baud\" must be …"), when it gives none.
std::optional<ConfigProfile> LoadProfileFile(const QString& path, QString& refusal);

// What of `block` its file keeps: all of it; not all (it loads back as another block: bits
// that no field carries, a switch value other than 0 and 1); or nothing, since the file would
// be refused (a value that no field can hold, such as a rate outside the table), with the
// reason in `refusal`.
enum class ProfileFit { Whole, Changed, Refused };
ProfileFit FitOfProfile(const ConfigBlock& block, QString& refusal);

// Writes the block's file at `path` in one piece (a file that was there is replaced only
// once the new one is complete); false, with what failed in the window's language.
bool SaveProfileFile(const QString& path, const ConfigBlock& block, QString& failure);
