// The Windows side of the core that needs no device: COM names as the system has them, and
// files under names outside the ANSI code page.

#include "app/language.h"
#include "link/com_names.h"
#include "link/host.h"
#include "link/port_description.h"
#include "link/serial_port.h"
#include "protocol/traffic_file.h"
#include "protocol/traffic_log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder named in Chinese, as a user's folder under C:\用户 is.
class ChineseFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / fs::path(u8"orvantis-用户-");
        m_dir += std::to_string(GetCurrentProcessId());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // The UTF-8 text of a path, as zarqctl receives it on its command line.
    static std::string Utf8(const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    fs::path m_dir;
};

TEST(ComNames, AreTheSystemsDevicePathsAboveNineToo) {
    EXPECT_EQ(ComDevicePath(1), "\\\\.\\COM1");
    EXPECT_EQ(ComDevicePath(10), "\\\\.\\COM10");
    EXPECT_EQ(ComDevicePath(29), "\\\\.\\COM29");
    EXPECT_EQ(ComDevicePath(0), "");
    EXPECT_EQ(ComDevicePath(30), "");
    EXPECT_EQ(ResolvePortPath("\\\\.\\COM12"), "\\\\.\\COM12");
}

TEST(ComNames, AMissingPortIsNotPresentAndLeavesNothingOpen) {
    const PortDescription port = DescribeComPort(27);
    EXPECT_EQ(port.name, "COM27");
    EXPECT_EQ(port.path, "\\\\.\\COM27");
    EXPECT_EQ(port.state, PortState::Missing);
    EXPECT_EQ(PortExists(27), 0);
    EXPECT_EQ(OpenPort("\\\\.\\COM27", 9600), 0);
    EXPECT_FALSE(g_hPort);
    uint8_t byte = 0;
    EXPECT_EQ(WritePort(&byte, 1), -1);
    EXPECT_EQ(ReadPort(&byte, 1), -1);
}

// A USB adapter as the Device Manager lists it: in the Ports class, its COM name in its
// device key, its friendly name as a property. Registered for the test, removed after it.
class ListedAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        m_devices = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
        ASSERT_NE(m_devices, INVALID_HANDLE_VALUE);
        m_device.cbSize = sizeof m_device;
        ASSERT_TRUE(SetupDiCreateDeviceInfoW(m_devices, L"ORVANTISTEST", &GUID_DEVCLASS_PORTS,
                                             nullptr, nullptr, DICD_GENERATE_ID, &m_device));
        ASSERT_TRUE(SetupDiRegisterDeviceInfo(m_devices, &m_device, 0, nullptr, nullptr, nullptr));
        m_registered = true;
        const std::wstring friendly = L"USB-SERIAL CH340 (COM23)";
        ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(
            m_devices, &m_device, SPDRP_FRIENDLYNAME,
            reinterpret_cast<const BYTE*>(friendly.c_str()),
            static_cast<DWORD>((friendly.size() + 1) * sizeof(wchar_t))));
        const HKEY key = SetupDiCreateDevRegKeyW(m_devices, &m_device, DICS_FLAG_GLOBAL, 0,
                                                 DIREG_DEV, nullptr, nullptr);
        ASSERT_NE(key, INVALID_HANDLE_VALUE);
        const std::wstring port = L"COM23";
        RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    void TearDown() override {
        if (m_registered)
            SetupDiRemoveDevice(m_devices, &m_device);
        if (m_devices != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(m_devices);
    }

    HDEVINFO m_devices = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA m_device{};
    bool m_registered = false;
};

TEST_F(ListedAdapter, PortIsDescribedByItsFriendlyName) {
    EXPECT_EQ(DescribeComPort(23).product, "USB-SERIAL CH340 (COM23)");
    EXPECT_EQ(DescribeComPort(22).product, "");
}

TEST_F(ChineseFolder, TrafficLogOpensAndWritesUnderTheName) {
    const fs::path file = m_dir / fs::path(u8"通信记录.log");
    std::string error;
    {
        const std::unique_ptr<TrafficFile> log = TrafficFile::Open(Utf8(file), error);
        ASSERT_NE(log, nullptr) << error;
        EXPECT_EQ(OpenPort("\\\\.\\COM27", 9600), 0); // recorded as a failed open
    }
    std::ifstream read(file, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(read, line));
    EXPECT_NE(line.find("COM27"), std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << "lines end in LF alone";
}

TEST_F(ChineseFolder, TrafficLogThatCannotBeOpenedIsNamedInUtf8) {
    const std::string file = Utf8(m_dir / fs::path(u8"没有") / fs::path(u8"记录.log"));
    std::string error;
    EXPECT_EQ(TrafficFile::Open(file, error), nullptr);
    EXPECT_NE(error.find(file), std::string::npos) << error;
}

TEST_F(ChineseFolder, FilesAreReadByTheirUtf8Name) {
    const fs::path file = m_dir / fs::path(u8"配置.json");
    std::ofstream(file, std::ios::binary) << "{}\n";
    std::FILE* stream = OpenReadFile(Utf8(file));
    ASSERT_NE(stream, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, stream), 3u);
    std::fclose(stream);
    EXPECT_STREQ(text, "{}\n");
}

// The display language decides, not a LANG that Wine (or a Unix-style shell) passes on: the
// test runs with the locale that ORVANTIS_EXPECTED_LANGUAGE names and a LANG of the other.
TEST(Language, FollowsTheDisplayLanguage) {
    const char* expected = std::getenv("ORVANTIS_EXPECTED_LANGUAGE");
    if (expected == nullptr)
        GTEST_SKIP() << "run by the windows_language tests, with the locale set";
    const std::optional<UiLanguage> language = LanguageFromName(expected);
    ASSERT_TRUE(language) << expected;
    EXPECT_EQ(LanguageFromEnvironment(), *language);
}

TEST(SystemErrors, AreTheSystemsWordsInOneLineWithTheNumber) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_GT(text.size(), 4u);
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    ASSERT_EQ(text.substr(text.size() - 4), " (2)") << text;
    const std::string words = text.substr(0, text.size() - 4);
    EXPECT_NE(words.back(), '.') << text;
    EXPECT_EQ(words.find("\xE3\x80\x82"), std::string::npos) << text; // "。"
    // A number the system has no words for is named by its number alone.
    EXPECT_EQ(SystemErrorText(0x2000FFFF), "error 536936447");
}

// In the user's display language: Chinese words under a Chinese locale, English ones under an
// English locale (run by the windows_language tests, with the locale set).
TEST(SystemErrors, AreInTheDisplayLanguage) {
    const char* expected = std::getenv("ORVANTIS_EXPECTED_LANGUAGE");
    if (expected == nullptr)
        GTEST_SKIP() << "run by the windows_language tests, with the locale set";
    const std::string text = SystemErrorText(ERROR_ACCESS_DENIED);
    const bool ascii = std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; });
    EXPECT_EQ(ascii, std::string(expected) == "en") << text;
    EXPECT_TRUE(text.ends_with(" (5)")) << text;
}

} // namespace
