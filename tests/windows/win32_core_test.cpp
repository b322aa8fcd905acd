// The Windows side of the core that needs no device: COM names and the system's list of COM
// ports as Windows has them, and files under names outside the ANSI code page.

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

#include "tests/windows/listed_adapter.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <dbt.h>
#include <winioctl.h>

namespace fs = std::filesystem;
using Kind = PortEvent::Kind;

namespace {

// A fresh folder named in Chinese, as a user's folder under C:\用户 is.
class ChineseFolder : public ::testing::Test {
protected:
    // The process ID is appended to the folder name itself, not as a subfolder, so that test
    // processes running side by side get separate folders.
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
        // In C++20 u8string() holds char8_t, so the bytes are copied unchanged into a plain
        // string.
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
    EXPECT_EQ(ResolvePortPath("\\\\.\\COM12"), "\\\\.\\COM12");
}

// Windows numbers ports up to COM256; Linux's names end at COM29.
TEST(ComNames, GoUpToCom256) {
    EXPECT_EQ(ComDevicePath(30), "\\\\.\\COM30");
    EXPECT_EQ(ComDevicePath(256), "\\\\.\\COM256");
    EXPECT_EQ(ComDevicePath(257), "");
    EXPECT_EQ(ComPortNumber("COM35"), 35);
    EXPECT_EQ(ComPortNumber("COM256"), 256);
    EXPECT_EQ(ComPortNumber("COM257"), 0);
    EXPECT_EQ(ComPortNumber("COM035"), 0);
    EXPECT_EQ(ComPortNumberInAnyCase("com200"), 200);
    EXPECT_EQ(ComRangeText(), "COM1 to COM256");
    EXPECT_EQ(ComSearchText(), "COM1-COM256");
}

// COM27 lies in the accepted range, so it still gets a name and a path; only its state says that
// it is missing. The test needs a system without that port.
TEST(ComNames, AMissingPortIsNotPresentAndLeavesNothingOpen) {
    const PortDescription port = DescribeComPort(27);
    EXPECT_EQ(port.name, "COM27");
    EXPECT_EQ(port.path, "\\\\.\\COM27");
    EXPECT_EQ(port.state, PortState::Missing);
    EXPECT_EQ(PortExists(27), 0);
    EXPECT_EQ(OpenPort("\\\\.\\COM27", 9600), 0);
    EXPECT_FALSE(g_hPort);
    uint8_t byte = 0;
    // With no port open, both transfers report -1, which is distinct from 0 bytes moved.
    EXPECT_EQ(WritePort(&byte, 1), -1);
    EXPECT_EQ(ReadPort(&byte, 1), -1);
}

// A port a serial driver has started, as Windows names it in SERIALCOMM; removed after the
// test.
class StartedPort {
public:
    StartedPort(const wchar_t* device, const std::wstring& name) : m_device(device) {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_SET_VALUE, nullptr, &m_key, nullptr) != ERROR_SUCCESS)
            return;
        m_started = RegSetValueExW(m_key, device, 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(name.c_str()),
                                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t))) ==
                    ERROR_SUCCESS;
    }
    ~StartedPort() {
        if (m_key == nullptr)
            return;
        RegDeleteValueW(m_key, m_device);
        RegCloseKey(m_key);
    }
    StartedPort(const StartedPort&) = delete;
    StartedPort& operator=(const StartedPort&) = delete;
    bool Started() const { return m_started; }

private:
    static constexpr const wchar_t* kSerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
    const wchar_t* m_device;
    HKEY m_key = nullptr;
    bool m_started = false;
};

std::optional<SystemComPort> SystemPort(int n) {
    for (const SystemComPort& port : SystemComPorts())
        if (port.number == n)
            return port;
    return std::nullopt;
}

// The system's list: the ports its drivers started and those the Device Manager lists, each
// once, by number, the Device Manager's with their friendly names; no LPT port, no name
// beyond COM256.
TEST(SystemComPorts, AreTheStartedAndTheListedPortsByNumber) {
    const StartedPort started(L"\\Device\\OrvantisTest0", L"com77");
    const StartedPort beyond(L"\\Device\\OrvantisTest1", L"COM300");
    const StartedPort printer(L"\\Device\\OrvantisTest2", L"LPT1");
    ASSERT_TRUE(started.Started() && beyond.Started() && printer.Started());
    const ListedAdapter adapter(L"COM201", L"USB-SERIAL CH340 (COM201)");
    const ListedAdapter twice(L"COM77", L"Prolific USB-to-Serial Comm Port (COM77)");
    const ListedAdapter parallel(L"LPT1", L"Printer Port (LPT1)");
    ASSERT_TRUE(adapter.Listed() && twice.Listed() && parallel.Listed());

    const std::vector<SystemComPort> ports = SystemComPorts();
    EXPECT_TRUE(std::ranges::is_sorted(ports, std::less<>(), &SystemComPort::number));
    EXPECT_EQ(std::ranges::adjacent_find(ports, std::equal_to<>(), &SystemComPort::number),
              ports.end());
    ASSERT_TRUE(SystemPort(77));
    EXPECT_EQ(SystemPort(77)->friendlyName, "Prolific USB-to-Serial Comm Port (COM77)");
    ASSERT_TRUE(SystemPort(201));
    EXPECT_EQ(SystemPort(201)->friendlyName, "USB-SERIAL CH340 (COM201)");
    EXPECT_FALSE(SystemPort(300));
    for (const SystemComPort& port : ports)
        EXPECT_TRUE(port.number >= 1 && port.number <= 256) << port.number;

    // A list of ports tries COM1-COM29, then the system's others.
    const std::vector<int> tried = ComPortsToTry();
    ASSERT_GE(tried.size(), 31u);
    EXPECT_EQ(std::vector<int>(tried.begin(), tried.begin() + 29), ([] {
                  std::vector<int> first;
                  for (int n = 1; n <= 29; ++n)
                      first.push_back(n);
                  return first;
              }()));
    EXPECT_NE(std::ranges::find(tried, 77), tried.end());
    EXPECT_NE(std::ranges::find(tried, 201), tried.end());
}

TEST(ListedAdapter, PortIsDescribedByItsFriendlyName) {
    const ListedAdapter adapter(L"COM23", L"USB-SERIAL CH340 (COM23)");
    const ListedAdapter high(L"COM201", L"USB-SERIAL CH340 (COM201)");
    ASSERT_TRUE(adapter.Listed() && high.Listed());
    EXPECT_EQ(DescribeComPort(23).product, "USB-SERIAL CH340 (COM23)");
    EXPECT_EQ(DescribeComPort(201).product, "USB-SERIAL CH340 (COM201)");
    EXPECT_EQ(DescribePortPath("\\\\.\\com201").product, "USB-SERIAL CH340 (COM201)");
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
TEST(ListedAdapter, AdapterWithASerialNumberIsKnownByIt) {
    const ListedAdapter ch340(L"COM23", L"USB-SERIAL CH340 (COM23)");
    const ListedAdapter ftdi(L"com24", L"USB Serial Port (COM24)",
                             L"USB\\VID_0403&PID_6001\\A50285BI");
    ASSERT_TRUE(ch340.Listed() && ftdi.Listed());
    const std::map<std::string, std::string> identities = UsbPortIdentities();
    EXPECT_EQ(identities, (std::map<std::string, std::string>{{"COM24", "usb:0403:6001:A50285BI"}}));
}

// The ports the system has started are present, whether or not a device answers behind them:
// the test prefix has Wine start COM35 and COM200 (wine_env.sh).
TEST(PortWatch, StartedPortsArePresentByTheirPath) {
    const std::vector<PresentPort> ports = ListPresentPorts();
    for (const int n : {35, 200}) {
        const std::string name = "COM" + std::to_string(n);
        EXPECT_NE(std::ranges::find(ports, PresentPort{n, name, "\\\\.\\" + name}), ports.end())
            << name;
    }
    EXPECT_TRUE(std::ranges::is_sorted(ports, std::less<>(), &PresentPort::number));
    EXPECT_EQ(PortAdapter("COM200"), "\\\\.\\COM200");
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
        // The log is not passed to OpenPort(); while it is open, the link's calls are recorded in
        // it. The inner scope ends its life before the file is read back.
        const std::unique_ptr<TrafficFile> log = TrafficFile::Open(Utf8(file), error);
        ASSERT_NE(log, nullptr) << error;
        EXPECT_EQ(OpenPort("\\\\.\\COM27", 9600), 0); // recorded as a failed open
    }
    // Binary mode keeps a carriage return visible; text mode would drop it and the check below
    // could not fail.
    std::ifstream read(file, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(read, line));
    EXPECT_NE(line.find("COM27"), std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << "lines end in LF alone";
}

TEST_F(ChineseFolder, TrafficLogThatCannotBeOpenedIsNamedInUtf8) {
    // The folder in the middle is never created, so the open has to fail. The error must carry the
    // name byte for byte in UTF-8.
    const std::string file = Utf8(m_dir / fs::path(u8"没有") / fs::path(u8"记录.log"));
    std::string error;
    EXPECT_EQ(TrafficFile::Open(file, error), nullptr);
    EXPECT_NE(error.find(file), std::string::npos) << error;
}

TEST_F(ChineseFolder, FilesAreReadByTheirUtf8Name) {
    const fs::path file = m_dir / fs::path(u8"配置.json");
    // Binary again, so the line break stays one byte and the file is 3 bytes long.
    std::ofstream(file, std::ios::binary) << "{}\n";
    std::FILE* stream = OpenReadFile(Utf8(file));
    ASSERT_NE(stream, nullptr);
    // Zeroed and larger than the file, so the 3 bytes read are followed by a null for the string
    // comparison.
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
