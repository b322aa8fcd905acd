// The Windows side of the core that needs no device: COM names as the system has them, and
// files under names outside the ANSI code page.

#include "app/language.h"
#include "link/com_names.h"
#include "link/host.h"
#include "link/port_description.h"
#include "link/port_watch.h"
#include "link/wide_text.h"
#include "link/win32_port_devices.h"
#include "link/serial_port.h"
#include "protocol/traffic_file.h"
#include "protocol/traffic_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <dbt.h>
#include <setupapi.h>
#include <winioctl.h>

namespace fs = std::filesystem;
using Kind = PortEvent::Kind;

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

// A serial port device as the Device Manager lists it: in the Ports class, its COM name in
// its device key, its friendly name as a property. Registered for a test, removed after it.
class RegisteredPort {
public:
    // `instance`: the device's instance ID, or with DICD_GENERATE_ID a name to make one of.
    RegisteredPort(const wchar_t* instance, DWORD flags, const std::wstring& friendly,
                   const std::wstring& port) {
        Register(instance, flags, friendly, port);
    }
    ~RegisteredPort() {
        if (m_registered)
            SetupDiRemoveDevice(m_devices, &m_device);
        if (m_devices != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(m_devices);
    }
    RegisteredPort(const RegisteredPort&) = delete;
    RegisteredPort& operator=(const RegisteredPort&) = delete;

    bool Ready() const { return m_ready; }

private:
    void Register(const wchar_t* instance, DWORD flags, const std::wstring& friendly,
                  const std::wstring& port) {
        m_devices = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
        ASSERT_NE(m_devices, INVALID_HANDLE_VALUE);
        m_device.cbSize = sizeof m_device;
        ASSERT_TRUE(SetupDiCreateDeviceInfoW(m_devices, instance, &GUID_DEVCLASS_PORTS, nullptr,
                                             nullptr, flags, &m_device));
        ASSERT_TRUE(SetupDiRegisterDeviceInfo(m_devices, &m_device, 0, nullptr, nullptr, nullptr));
        m_registered = true;
        ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(
            m_devices, &m_device, SPDRP_FRIENDLYNAME,
            reinterpret_cast<const BYTE*>(friendly.c_str()),
            static_cast<DWORD>((friendly.size() + 1) * sizeof(wchar_t))));
        const HKEY key = SetupDiCreateDevRegKeyW(m_devices, &m_device, DICS_FLAG_GLOBAL, 0,
                                                 DIREG_DEV, nullptr, nullptr);
        ASSERT_NE(key, INVALID_HANDLE_VALUE);
        RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        m_ready = true;
    }

    HDEVINFO m_devices = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA m_device{};
    bool m_registered = false;
    bool m_ready = false;
};

// A USB adapter without a serial number, as a CH340 is.
class ListedAdapter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_port.Ready()); }

    RegisteredPort m_port{L"ORVANTISTEST", DICD_GENERATE_ID, L"USB-SERIAL CH340 (COM23)",
                          L"COM23"};
};

TEST_F(ListedAdapter, PortIsDescribedByItsFriendlyName) {
    EXPECT_EQ(DescribeComPort(23).product, "USB-SERIAL CH340 (COM23)");
    EXPECT_EQ(DescribeComPort(22).product, "");
}

TEST(PortIdentity, UsbInstanceIdGivesVendorProductAndSerialNumber) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"USB\\VID_0403&PID_6001\\A50285BI", "usb:0403:6001:A50285BI"},
        {L"usb\\vid_10C4&pid_EA60\\0001", "usb:10c4:ea60:0001"},
        // Made up by Windows for a device without a serial number: no identity.
        {L"USB\\VID_1A86&PID_7523\\5&2C3F1A2&0&1", ""},
        // An interface of a composite device, and devices on no USB.
        {L"USB\\VID_2341&PID_0043&MI_00\\6&1234&0&0000", ""},
        {L"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", ""},
        {L"ACPI\\PNP0501\\1", ""},
        {L"USB\\VID_0403&PID_6001\\", ""},
        {L"USB\\VID_0403", ""},
        {L"", ""},
    };
    for (const auto& [id, identity] : cases)
        EXPECT_EQ(UsbIdentityOfInstanceId(id), identity) << Utf8Text(id);
}

// A USB adapter with a serial number is known by it; one without (COM23) is left to be known
// by its device path.
TEST_F(ListedAdapter, AdapterWithASerialNumberIsKnownByIt) {
    const RegisteredPort ftdi(L"USB\\VID_0403&PID_6001\\A50285BI", 0, L"USB Serial Port (COM24)",
                              L"com24");
    ASSERT_TRUE(ftdi.Ready());
    const std::map<std::string, std::string> identities = UsbPortIdentities();
    EXPECT_EQ(identities, (std::map<std::string, std::string>{{"COM24", "usb:0403:6001:A50285BI"}}));
}

// The watcher's window, as Windows sends it the COM port interface's arrivals and removals.
// Wine sends none for its COM names (dosdevices links, with no device to arrive) and its
// QueryDosDevice does not show those links, only the ports it made from the machine's own
// serial devices: there the watcher's listing every PollInterval() is what would see a change.
TEST(PortWatch, DeviceNotificationsAskForANewListing) {
    PortWatcher watcher;
    EXPECT_EQ(watcher.Handle(), -1);
    EXPECT_GT(watcher.PollInterval(), std::chrono::milliseconds(0));
    EXPECT_LE(watcher.PollInterval(), std::chrono::milliseconds(5000));
    int notices = 0;
    watcher.SetNotify([&notices] { ++notices; });
    const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"OrvantisPortNotices", nullptr);
    ASSERT_NE(window, nullptr);
    DEV_BROADCAST_DEVICEINTERFACE_W port{};
    port.dbcc_size = sizeof port;
    port.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    port.dbcc_classguid = GUID_DEVINTERFACE_COMPORT;
    const auto lParam = reinterpret_cast<LPARAM>(&port);
    EXPECT_EQ(SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, lParam), TRUE);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, lParam), TRUE);
    EXPECT_EQ(notices, 2);
    SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, lParam);
    EXPECT_EQ(notices, 2);
    // Nothing came or went: the new listing is the old one.
    EXPECT_EQ(watcher.TakeEvents(), std::vector<PortEvent>{});
    EXPECT_EQ(watcher.Ports(), ListPresentPorts());
    watcher.SetNotify({});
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

TEST(SystemErrors, AreTheSystemsWordsInOneLine) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
}

} // namespace
