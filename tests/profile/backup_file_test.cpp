// A unit's backup: a new file for each, never one written over, loading back as the block it
// keeps; one that cannot be saved whole leaves no file that would pass for a backup.

#include "profile/backup_file.h"
#include "profile/config_profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

ConfigBlock Block(uint8_t deviceId) {
    UnifiedSettings settings;
    settings.deviceId = deviceId;
    settings.baudCode = 0xFA; // 115200
    return EncodeUnifiedBlock(settings);
}

std::string Text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class BackupFileTest : public ::testing::Test {
protected:
    BackupFileTest() {
        std::random_device random;
        m_dir = fs::temp_directory_path() / ("orvantis-backup-" + std::to_string(random()));
        fs::create_directories(m_dir);
    }
    ~BackupFileTest() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::size_t Files() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    fs::path m_dir;
};

// 2027-01-01 09:30:00 UTC; the name has the local time, so only its shape is compared.
constexpr std::time_t kTime = 1798795800;

TEST_F(BackupFileTest, EachUnitGetsANewFileThatLoadsBack) {
    std::string error;
    const std::optional<std::string> first = SaveBackupFile(m_dir.string(), kTime, Block(7), error);
    ASSERT_TRUE(first) << error;
    const std::string kept = Text(*first);
    // The same second and ID again: a file of its own, the first one untouched.
    const std::optional<std::string> second =
        SaveBackupFile(m_dir.string() + "/", kTime, Block(7), error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(*first, *second);
    EXPECT_EQ(fs::path(*first).parent_path(), fs::path(*second).parent_path());
    const std::string name = fs::path(*first).filename().string();
    EXPECT_EQ(name.substr(0, 5), "zarq-");
    EXPECT_EQ(name.substr(name.size() - 9), "-id7.json");
    EXPECT_EQ(fs::path(*second).filename().string(), name.substr(0, name.size() - 5) + "-2.json");
    EXPECT_EQ(Text(*first), kept);
    ProfileError refusal;
    for (const std::string& path : {*first, *second}) {
        const std::optional<ConfigProfile> back = LoadConfigProfile(path, refusal);
        ASSERT_TRUE(back) << refusal.reason;
        EXPECT_TRUE(back->block == Block(7));
    }
    EXPECT_EQ(Files(), 2u);
}

TEST_F(BackupFileTest, NoFolderKeepsNothing) {
    std::string error;
    EXPECT_FALSE(SaveBackupFile("", kTime, Block(1), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SaveBackupFile((m_dir / "gone").string(), kTime, Block(1), error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
    EXPECT_EQ(Files(), 0u);
}

#ifndef _WIN32
// A disk that fills up halfway through the file: no backup, and no half of one left.
TEST_F(BackupFileTest, FileCutShortIsNotLeft) {
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const std::optional<std::string> kept = SaveBackupFile(m_dir.string(), kTime, Block(3), error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(kept) << *kept;
    EXPECT_NE(error.find("cannot keep the configuration in"), std::string::npos) << error;
    EXPECT_EQ(Files(), 0u);
}
#endif

} // namespace
