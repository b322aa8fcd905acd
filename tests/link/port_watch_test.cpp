// Ports that come and go while the watcher runs: COM names linked into and removed from
// ORVANTIS_PORT_DIR, as the simulator and the tests present adapters; the udev side as far
// as this machine has serial devices.

#include "link/com_names.h"
#include "link/port_watch.h"
#include "sim/pseudo_terminal.h"
#include "tests/support/simulated_ports.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = PortEvent::Kind;

namespace {

PresentPort Port(int n, std::string adapter) {
    return {n, "COM" + std::to_string(n), std::move(adapter)};
}

TEST(ComparePorts, TellsGoneNamesFirstThenNewOnesAndAChangedAdapterAsBoth) {
    const std::vector<PresentPort> before{Port(1, "a"), Port(3, "b"), Port(4, "c")};
    const std::vector<PresentPort> after{Port(1, "a"), Port(4, "d"), Port(7, "b")};
    EXPECT_EQ(ComparePorts(before, after),
              (std::vector<PortEvent>{{Kind::Gone, Port(3, "b")},
                                      {Kind::Gone, Port(4, "c")},
                                      {Kind::Appeared, Port(4, "d")},
                                      {Kind::Appeared, Port(7, "b")}}));
    EXPECT_TRUE(ComparePorts(after, after).empty());
    EXPECT_TRUE(ComparePorts({}, {}).empty());
}

class PortWatch : public ::testing::Test {
protected:
    // The events of the next notice, waiting up to 10 s for one.
    std::vector<PortEvent> NextEvents(PortWatcher& watcher) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd notice{watcher.Handle(), POLLIN, 0};
            if (poll(&notice, 1, 100) > 0)
                if (std::vector<PortEvent> events = watcher.TakeEvents(); !events.empty())
                    return events;
        }
        return {};
    }

    SimulatedPorts m_ports;
};

TEST_F(PortWatch, NamesLinkedAndRemovedAreSeenWithTheirAdapter) {
    PortWatcher watcher;
    ASSERT_GE(watcher.Handle(), 0);
    EXPECT_EQ(watcher.PollInterval(), 0ms);
    EXPECT_TRUE(watcher.Ports().empty());

    const ZarqDevice& first = m_ports.Plug(3, "usb-FTDI_A50285BI");
    ASSERT_FALSE(first.SlavePath().empty());
    const PresentPort com3 = Port(3, m_ports.AdapterPath("usb-FTDI_A50285BI"));
    EXPECT_EQ(NextEvents(watcher), (std::vector<PortEvent>{{Kind::Appeared, com3}}));
    EXPECT_EQ(watcher.Ports(), std::vector<PresentPort>{com3});
    EXPECT_EQ(PortAdapter("COM3"), com3.adapter);
    EXPECT_EQ(PortAdapter("\\\\.\\COM3"), com3.adapter);

    m_ports.Unplug(3);
    EXPECT_EQ(NextEvents(watcher), (std::vector<PortEvent>{{Kind::Gone, com3}}));
    EXPECT_EQ(PortAdapter("COM3"), "");

    // The same adapter back under another name; then another adapter takes its old one.
    m_ports.Plug(5, "usb-FTDI_A50285BI");
    EXPECT_EQ(NextEvents(watcher),
              (std::vector<PortEvent>{{Kind::Appeared, Port(5, com3.adapter)}}));
    m_ports.Add(3);
    const std::vector<PortEvent> other = NextEvents(watcher);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].kind, Kind::Appeared);
    EXPECT_EQ(other[0].port.name, "COM3");
    EXPECT_TRUE(other[0].port.adapter.starts_with("/dev/pts/")) << other[0].port.adapter;
}

// A link whose device has gone, or that leads to no device at all, is no port.
TEST_F(PortWatch, OnlyNamesLeadingToADeviceArePresent) {
    m_ports.Link(2, (m_ports.Dir() / "nothing-here").string());
    std::ofstream(m_ports.Dir() / "plain-file") << "x";
    m_ports.Link(4, (m_ports.Dir() / "plain-file").string());
    fs::create_directory(m_ports.Dir() / "COM6");
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    m_ports.Link(8, pty.SlavePath());
    EXPECT_EQ(ListPresentPorts(), std::vector<PresentPort>{Port(8, pty.SlavePath())});
    EXPECT_EQ(PortAdapter("COM2"), "");
    EXPECT_EQ(PortAdapter("COM30"), "");
    EXPECT_EQ(PortAdapter("/dev/ttyS0"), "");
}

// An ORVANTIS_PORT_DIR folder made after the watcher (zarq-sim makes it when it starts) or
// made anew: looked for by a listing every PollInterval() while it is missing, watched once
// it is there.
TEST_F(PortWatch, FolderMadeLaterIsWatchedOnceThere) {
    const fs::path folder = m_ports.Dir() / "later";
    setenv("ORVANTIS_PORT_DIR", folder.c_str(), 1);
    PortWatcher watcher;
    EXPECT_GT(watcher.PollInterval(), 0ms);
    EXPECT_LE(watcher.PollInterval(), 5000ms);
    fs::create_directory(folder);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    fs::create_symlink(pty.SlavePath(), folder / "COM2");
    // What the poll's timer does.
    EXPECT_EQ(watcher.TakeEvents(),
              (std::vector<PortEvent>{{Kind::Appeared, Port(2, pty.SlavePath())}}));
    EXPECT_EQ(watcher.PollInterval(), 0ms);
    fs::remove(folder / "COM2");
    EXPECT_EQ(NextEvents(watcher),
              (std::vector<PortEvent>{{Kind::Gone, Port(2, pty.SlavePath())}}));
    // Removed and made again.
    fs::remove(folder);
    watcher.TakeEvents();
    EXPECT_GT(watcher.PollInterval(), 0ms);
    fs::create_directory(folder);
    EXPECT_EQ(watcher.TakeEvents(), std::vector<PortEvent>{});
    EXPECT_EQ(watcher.PollInterval(), 0ms);
    fs::create_symlink(pty.SlavePath(), folder / "COM4");
    EXPECT_EQ(NextEvents(watcher),
              (std::vector<PortEvent>{{Kind::Appeared, Port(4, pty.SlavePath())}}));
}

// A folder moved away (as a simulator's folder renamed) and another made under its name: the
// new one is watched, not the old one wherever it went.
TEST_F(PortWatch, FolderMovedAwayIsNoLongerWatched) {
    const fs::path folder = m_ports.Dir() / "ports";
    fs::create_directory(folder);
    setenv("ORVANTIS_PORT_DIR", folder.c_str(), 1);
    PortWatcher watcher;
    EXPECT_EQ(watcher.PollInterval(), 0ms);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    fs::create_symlink(pty.SlavePath(), folder / "COM2");
    EXPECT_EQ(NextEvents(watcher),
              (std::vector<PortEvent>{{Kind::Appeared, Port(2, pty.SlavePath())}}));
    fs::rename(folder, m_ports.Dir() / "moved");
    EXPECT_EQ(NextEvents(watcher),
              (std::vector<PortEvent>{{Kind::Gone, Port(2, pty.SlavePath())}}));
    EXPECT_GT(watcher.PollInterval(), 0ms);
    fs::create_directory(folder);
    EXPECT_EQ(watcher.TakeEvents(), std::vector<PortEvent>{});
    EXPECT_EQ(watcher.PollInterval(), 0ms);
    fs::create_symlink(pty.SlavePath(), folder / "COM4");
    EXPECT_EQ(NextEvents(watcher),
              (std::vector<PortEvent>{{Kind::Appeared, Port(4, pty.SlavePath())}}));
}

// Where the system gives no descriptor for its notices (a limit reached, a sandbox without
// udev's socket), the watcher still sees changes, by a listing every PollInterval().
TEST_F(PortWatch, WithoutNoticesChangesAreSeenByListing) {
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit none{static_cast<rlim_t>(lowestFree), limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    PortWatcher watcher;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_GT(watcher.PollInterval(), 0ms);
    EXPECT_LE(watcher.PollInterval(), 5000ms);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    m_ports.Link(6, pty.SlavePath());
    // What the poll's timer does.
    EXPECT_EQ(watcher.TakeEvents(),
              (std::vector<PortEvent>{{Kind::Appeared, Port(6, pty.SlavePath())}}));
    EXPECT_GT(watcher.PollInterval(), 0ms);
}

// The serial devices of this machine, through udev's view of sysfs: an on-board UART is known
// by its path, a USB adapter with a serial number by that number. Without such devices (a
// container, a CI runner) there is nothing to list and the test says so.
TEST(PortWatchSystem, DevicesOfTheFixedTableAreKnownByPathOrUsbSerialNumber) {
    unsetenv("ORVANTIS_PORT_DIR");
    const std::vector<PresentPort> ports = ListPresentPorts();
    if (ports.empty())
        GTEST_SKIP() << "no /dev/ttyUSB*, /dev/ttyACM* or /dev/ttyS* on this machine";
    for (const PresentPort& port : ports) {
        SCOPED_TRACE(port.name);
        struct stat device {};
        ASSERT_EQ(stat(ComDevicePath(port.number).c_str(), &device), 0);
        EXPECT_TRUE(S_ISCHR(device.st_mode));
        const fs::path sysfs = fs::path("/sys/class/tty") / fs::path(ComDevicePath(port.number)).filename();
        if (port.number >= 21)
            EXPECT_EQ(port.adapter, ComDevicePath(port.number)); // an on-board UART
        else
            EXPECT_TRUE(port.adapter.starts_with("usb:") || port.adapter == ComDevicePath(port.number))
                << port.adapter << " (" << sysfs << ")";
    }
}

} // namespace
