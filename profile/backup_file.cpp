#include "profile/backup_file.h"

#include "link/host.h"
#include "profile/config_profile.h"

#include <cerrno>
#include <cstring>

std::optional<std::string> SaveBackupFile(const std::string& folder, std::time_t time,
                                          const ConfigBlock& block, std::string& error) {
    // An empty folder would put the file at the root of the file system.
    if (folder.empty()) {
        error = "cannot keep the configuration: no folder";
        return std::nullopt;
    }
    const LocalTime local = ToLocalTime(time);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local.fields);
    const bool separated = folder.back() == '/' || folder.back() == '\\';
    const std::string stem = folder + (separated ? "" : "/") + "zarq-" + stamp + "-id" +
                             std::to_string(block.bytes[kDeviceId]);
    const std::string text = ConfigProfileText(block);
    // Two units with the same ID within one second: the second gets a number.
    constexpr int kMostTries = 100;
    for (int n = 1; n <= kMostTries; ++n) {
        const std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".json";
        std::FILE* file = CreateNewFile(path);
        if (file == nullptr && errno == EEXIST)
            continue;
        if (file == nullptr) {
            error = "cannot keep the configuration in " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        const bool written =
            std::fwrite(text.data(), 1, text.size(), file) == text.size() && SyncFile(file);
        const int writeError = errno;
        if (std::fclose(file) != 0 || !written) {
            // A file cut short would pass for a backup: none is better.
            RemoveFile(path);
            error = "cannot keep the configuration in " + path + ": " +
                    std::strerror(written ? errno : writeError);
            return std::nullopt;
        }
        return path;
    }
    error = "cannot keep the configuration in " + folder + ": too many files of this second";
    return std::nullopt;
}
