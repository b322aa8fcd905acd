// zarqctl ports, --help and --version.

#include "zarqctl_fixture.h"

#include "link/serial_port.h"
#include "protocol/device_commands.h"
#include "tests/support/nobody.h"

#include <fcntl.h>
#include <grp.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Every COM name with its device; the ones that cannot be opened say why, as the port dialog.
TEST_F(ZarqctlTest, PortsListsEveryNameWithItsDeviceAndState) {
    // One port for each state: COM1 free, COM2 locked by this test, COM3 a link to nothing, and
    // the names from COM4 on left without a link.
    ZarqDevice& first = m_ports.Add(1);
    ZarqDevice& held = m_ports.Add(2);
    const std::string gone = (m_ports.Dir() / "gone").string();
    m_ports.Link(3, gone);
    // A flock lasts as long as any copy of its descriptor, so O_CLOEXEC keeps the zarqctl child
    // from inheriting one. The descriptor has to stay open until both listings are done. O_NOCTTY
    // keeps the terminal from becoming this process's controlling one.
    const UniqueFd other(open(held.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(other && flock(other.Fd(), LOCK_EX | LOCK_NB) == 0);

    const ChildResult text = Zarqctl({"ports"});
    ASSERT_EQ(text.exitStatus, 0) << ::testing::PrintToString(text);
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 29u) << text.out;
    const auto expect = [&](std::size_t index, const std::string& start, const std::string& end) {
        EXPECT_EQ(lines[index].rfind(start, 0), 0u) << lines[index];
        EXPECT_TRUE(lines[index].ends_with(end)) << lines[index];
    };
    expect(0, "COM1   " + m_ports.PathOf(1) + " -> " + first.SlavePath(), "  available");
    expect(1, "COM2   " + m_ports.PathOf(2) + " -> " + held.SlavePath(),
           "  busy: held by " + ThisProgram());
    expect(2, "COM3   " + m_ports.PathOf(3) + " -> " + gone,
           "  invalid link: " + gone + " does not exist");
    expect(28, "COM29  " + m_ports.PathOf(29), "  not present");

    const ChildResult json = Zarqctl({"--json", "ports"});
    ASSERT_EQ(json.exitStatus, 0) << ::testing::PrintToString(json);
    const nlohmann::json ports = nlohmann::json::parse(json.out)["ports"];
    ASSERT_EQ(ports.size(), 29u);
    // The whole object is compared, so an added or dropped key fails too, and the unknown product
    // and holder must be there as null.
    EXPECT_EQ(ports[0], nlohmann::json({{"port", "COM1"},
                                        {"device", m_ports.PathOf(1)},
                                        {"target", first.SlavePath()},
                                        {"product", nullptr},
                                        {"state", "available"},
                                        {"reason", "available"},
                                        {"holder", nullptr}}));
    EXPECT_EQ(ports[1]["state"], "busy");
    // The program that locked it, which is this test; the simulator has it open too.
    EXPECT_EQ(ports[1]["holder"]["pid"], getpid());
    // A link whose target is gone and a name with no link at all are separate states.
    EXPECT_EQ(ports[2]["state"], "invalid-link");
    EXPECT_EQ(ports[3]["state"], "missing");
    EXPECT_TRUE(ports[3]["target"].is_null());
    // Listing sends the unit nothing, not even a probe.
    EXPECT_TRUE(first.Frames().empty());
}

// What a user without rights is told depends on who may open the device.
TEST_F(ZarqctlTest, PortsGivesTheAdviceThatCanHelp) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to set the devices' owners and to become nobody";
    // The user nobody must be able to pass through this folder to follow the links; otherwise the
    // folder would be what refuses, not the devices.
    ASSERT_EQ(chmod(m_ports.Dir().c_str(), 0755), 0);
    const std::string rootOnly = m_ports.Add(1).SlavePath();
    const std::string group = m_ports.Add(2).SlavePath();
    const struct group* dialout = getgrnam("dialout");
    // Without a dialout group the device gets the bare number 20, and the advice is then expected
    // to name "20", as there is no group name to give.
    const gid_t gid = dialout ? dialout->gr_gid : 20;
    ASSERT_EQ(chown(rootOnly.c_str(), 0, 0), 0);
    // Mode 0600 leaves no group that would help, so the advice must turn to an administrator. With
    // 0660 below, joining the group is enough.
    ASSERT_EQ(chmod(rootOnly.c_str(), 0600), 0);
    ASSERT_EQ(chown(group.c_str(), 0, gid), 0);
    ASSERT_EQ(chmod(group.c_str(), 0660), 0);
    const std::string name = dialout ? "dialout" : std::to_string(gid);
    const ProgramForNobody zarqctl(ZARQCTL_PATH);
    ASSERT_FALSE(zarqctl.Path().empty());

    const std::optional<std::string> out = RunAsNobody([&] {
        // On success execl does not return. The cast matters because the end of a variadic list
        // must be passed as a pointer.
        execl(zarqctl.Path().c_str(), "zarqctl", "ports", static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit leaves without running the exit handlers copied from
        // the test program.
        _exit(127);
    });
    ASSERT_TRUE(out.has_value());
    const std::vector<std::string> lines = Lines(*out);
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_TRUE(lines[0].ends_with(
        "  no permission (root:root 0600): an administrator must grant access (a udev rule)"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with("  no permission: join the group " + name +
                                   " (sudo usermod -aG " + name + " $USER, then log in again)"))
        << lines[1];
}

// The device commands come from the table itself, so one added there without a line in the help
// fails here.
TEST_F(ZarqctlTest, HelpGivesEveryCommandOneLine) {
    const ChildResult help = Zarqctl({"--help"});
    EXPECT_EQ(help.exitStatus, 0) << ::testing::PrintToString(help);
    std::vector<std::string> names{"ports", "scan", "config"};
    for (const DeviceCommand& row : kDeviceCommands)
        names.push_back(row.name);
    const std::vector<std::string> lines = Lines(help.out);
    for (const std::string& name : names) {
        // The closing space keeps a name from matching a longer one that begins with it.
        const std::string start = "  " + name + " ";
        const auto line = std::ranges::find_if(
            lines, [&](const std::string& l) { return l.rfind(start, 0) == 0; });
        ASSERT_NE(line, lines.end()) << name << "\n" << help.out;
        // For "scan" the start is 7 characters, so text at index 7, a single space after the name,
        // fails; it has to begin at 8 or later.
        EXPECT_GT(line->find_first_not_of(' ', start.size()), start.size()) << *line;
    }
    for (const char* option : {"--port", "--rate", "--scan", "--address", "--modbus", "--json",
                               "--log", "--version", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The project's version, then the licence notice: no warranty, the licence, the source.
TEST_F(ZarqctlTest, VersionIsTheProjectVersionWithTheLicence) {
    const ChildResult version = Zarqctl({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // The line break is part of the prefix, so nothing may follow the version on its line.
    EXPECT_TRUE(version.out.starts_with(std::string("zarqctl ") + ORVANTIS_VERSION + "\nCopyright"))
        << version.out;
    for (const char* part : {"ABSOLUTELY NO WARRANTY", "GPL-3.0-or-later", "https://orvantis.org\n"})
        EXPECT_NE(version.out.find(part), std::string::npos) << part;
    // One newline may end the notice, but not a blank line.
    EXPECT_FALSE(version.out.ends_with("\n\n"));
}

} // namespace
