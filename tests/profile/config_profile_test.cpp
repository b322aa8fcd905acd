// A configuration as a file: what is saved loads back as the same block and form, and a file
// that gives none says why in one line, as zarqctl prints it.

#include "profile/config_json.h"
#include "profile/config_profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace fs = std::filesystem;

ConfigBlock UnifiedBlock() {
    UnifiedSettings settings;
    settings.baudCode = 0xFA; // 115200
    settings.deviceId = 5;
    settings.inputMode = InputMode::CloseLoop;
    settings.playControl = PlayControl::Preempt;
    settings.stopOnOpen = true;
    settings.rs485Flag = true;
    return EncodeUnifiedBlock(settings);
}

ConfigBlock ChannelBlock() {
    ChannelSettings settings;
    settings.baudCode = 0x70; // 4800
    settings.deviceId = 200;
    // The index counts from 0, so this is input 13 in the order 1 to 16, and the next line sets
    // the last input.
    settings.inputs[12].mode = InputMode::OpenOnce;
    settings.inputs[15].playControl = PlayControl::NoSample;
    settings.spareFlag = true;
    return EncodeChannelBlock(settings);
}

// A folder of its own under the system's temporary folder (also under Wine).
class ProfileFileTest : public ::testing::Test {
protected:
    ProfileFileTest() {
        // The random number keeps runs that share the temporary folder out of each other's files.
        std::random_device random;
        m_dir = fs::temp_directory_path() / ("orvantis-profile-" + std::to_string(random()));
        fs::create_directories(m_dir);
    }
    ~ProfileFileTest() override {
        // The overload that takes an error code does not throw when the removal fails; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Returns the full path to pass to the loader. A name used twice in one test replaces the
    // earlier file, as the round trip does with site.json.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        // Binary mode keeps Windows from turning line feeds into CR LF, so the file holds exactly
        // the given bytes. The unnamed stream closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

TEST_F(ProfileFileTest, SavedTextLoadsBackAsTheSameBlockAndForm) {
    for (const auto& [block, form] : {std::pair{UnifiedBlock(), ConfigForm::Unified},
                                      std::pair{ChannelBlock(), ConfigForm::PerChannel}}) {
        const std::string text = ConfigProfileText(block);
        // config read's output, byte for byte.
        EXPECT_EQ(text, ConfigToJson(block).dump(2) + "\n");
        ProfileError error;
        const std::optional<ConfigProfile> loaded =
            LoadConfigProfile(Write("site.json", text), error);
        // Stops here on a refusal, since the lines below dereference the optional.
        ASSERT_TRUE(loaded) << error.reason;
        EXPECT_EQ(loaded->block, block);
        EXPECT_EQ(loaded->form, form);
        EXPECT_EQ(FormOf(block), form);
    }
    EXPECT_EQ(FormName(ConfigForm::Unified), "unified");
    EXPECT_EQ(FormName(ConfigForm::PerChannel), "per-channel");
}

TEST_F(ProfileFileTest, TextOfWindowsToolsLoads) {
    const std::string text = ConfigProfileText(ChannelBlock());
    // The UTF-16 little-endian byte order mark. The loop then follows each ASCII character with a
    // zero byte, so "{" becomes 7B 00.
    std::string utf16 = "\xFF\xFE";
    for (const char c : text)
        utf16 += std::string{c, '\0'};
    ProfileError error;
    const std::optional<ConfigProfile> loaded = ConfigFromProfileBytes(utf16, error);
    ASSERT_TRUE(loaded) << error.reason;
    EXPECT_EQ(loaded->block, ChannelBlock());
}

struct RefusalCase {
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    std::string bytes;
    std::string message; // for the file named "f.json"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase; a failure then shows the row's name.
void PrintTo(const RefusalCase& row, std::ostream* os) {
    *os << row.name;
}

class RefusedProfile : public ProfileFileTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedProfile, SaysWhyInOneLine) {
    ProfileError error;
    EXPECT_FALSE(LoadConfigProfile(Write("f.json", GetParam().bytes), error));
    // The file was read and its content refused; unreadable is for files that give no content to
    // judge.
    EXPECT_FALSE(error.unreadable);
    // Gets the bare name instead of the path, so the expected text does not depend on the random
    // folder.
    EXPECT_EQ(ProfileErrorText(error, "f.json"), GetParam().message);
}

// The column in the first row counts from 1: the u of {"form": unified} is the tenth character.
// The last row is the two-byte mark and a single byte, half a UTF-16 unit.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedProfile,
    ::testing::Values(
        RefusalCase{"NotJson", "{\"form\": unified}",
                    "f.json: not JSON: parse error at line 1, column 10: syntax error while "
                    "parsing value - invalid literal; last read: '\"form\": u'"},
        RefusalCase{"BaudOutOfTheTable",
                    R"({"form": "unified", "baud": 1200, "device_id": 1, "mode": "close-once",
                        "play": "queue", "stop_on_open": false, "rs485": false, "mp3": false,
                        "spare": false})",
                    "f.json: field \"baud\" must be one of 4800, 9600, 14400, 19200, 38400, "
                    "57600, 115200, not 1200"},
        RefusalCase{"OddUtf16", "\xFF\xFE{", "f.json: UTF-16 with an odd number of bytes"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ProfileFileTest, FileThatCannotBeReadIsUnreadable) {
    ProfileError error;
    EXPECT_FALSE(LoadConfigProfile((m_dir / "missing.json").string(), error));
    EXPECT_TRUE(error.unreadable);
    // A result of 0 from rfind at position 0 means the text starts with this prefix. What follows
    // is left open.
    EXPECT_EQ(ProfileErrorText(error, "missing.json").rfind("cannot read missing.json: ", 0), 0u);
    // A folder: no regular file on Linux, a refused access on Windows.
    EXPECT_FALSE(LoadConfigProfile(m_dir.string(), error));
    EXPECT_TRUE(error.unreadable);
    // 1 << 20 is 1048576 bytes, so this file is one byte over 1 MiB.
    EXPECT_FALSE(LoadConfigProfile(Write("big.json", std::string((1 << 20) + 1, ' ')), error));
    EXPECT_TRUE(error.unreadable);
    EXPECT_EQ(error.reason, "larger than 1 MiB, no configuration");
}

TEST(ConfigProfile, AnotherDeviceIdIsSealed) {
    // The ID goes from 200 to 7. Comparing with a block changed and sealed by hand shows that no
    // other setting moved.
    const ConfigBlock block = WithDeviceId(ChannelBlock(), 7);
    EXPECT_EQ(block.bytes[kDeviceId], 7);
    EXPECT_TRUE(ConfigBlockValid(block));
    ConfigBlock expected = ChannelBlock();
    expected.bytes[kDeviceId] = 7;
    SealConfigBlock(expected);
    EXPECT_EQ(block, expected);
}

} // namespace
