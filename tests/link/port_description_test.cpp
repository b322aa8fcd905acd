// What the port dialog and zarqctl are told about a port: its device, and why it cannot be
// opened. Permissions are tried for real: the test runs as root, so a forked child drops to
// nobody and describes a pseudo-terminal whose owner, group and mode the case sets.

#include "port_fixture.h"

#include "link/port_description.h"
#include "tests/support/nobody.h"

#include <fcntl.h>
#include <grp.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// The part of a PortDescription that the access cases compare, in a form that can be passed from
// the child process as one line of text.
struct Seen {
    PortState state;
    AccessAdvice advice;
    std::string owner;
    std::string group;
    mode_t mode;
};

bool operator==(const Seen& a, const Seen& b) {
    return a.state == b.state && a.advice == b.advice && a.owner == b.owner && a.group == b.group &&
           a.mode == b.mode;
}

// GoogleTest calls this when a comparison fails. The mode is printed in octal, so it reads like
// the modes in the table.
void PrintTo(const Seen& seen, std::ostream* os) {
    *os << "state " << static_cast<int>(seen.state) << ", advice " << static_cast<int>(seen.advice)
        << ", " << seen.owner << ":" << seen.group << " " << std::oct << seen.mode;
}

// A group without an entry in the database is shown by its number, so the expected text exists on
// a system that does not name it.
std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

// A group that nobody is not a member of; dialout on Debian.
gid_t DeviceGroup() {
    const group* entry = getgrnam("dialout");
    return entry ? entry->gr_gid : 20;
}

// DescribeComPort(3) as the unprivileged user nobody sees it.
Seen DescribeAsNobody() {
    // The lambda runs in the child, whose memory the parent does not share, so the result comes
    // back as text on standard output. The enums travel as integers and the mode in decimal.
    const std::optional<std::string> line = RunAsNobody([] {
        const PortDescription port = DescribeComPort(3);
        std::ostringstream text;
        text << static_cast<int>(port.state) << ' ' << static_cast<int>(port.advice) << ' '
             << port.mode << ' ' << port.owner << ' ' << port.group;
        const std::string fields = text.str();
        // A short write would give the parent a cut line that could still parse, so the child
        // exits with an error instead.
        if (write(STDOUT_FILENO, fields.data(), fields.size()) !=
            static_cast<ssize_t>(fields.size()))
            _exit(1);
    });
    if (!line)
        return {};
    std::istringstream fields(*line);
    int state = 0;
    int advice = 0;
    Seen seen{};
    // Owner and group come last because they may be empty. Extraction then finds only spaces and
    // fails, which leaves both strings empty and the numbers before them intact.
    fields >> state >> advice >> seen.mode >> seen.owner >> seen.group;
    seen.state = static_cast<PortState>(state);
    seen.advice = static_cast<AccessAdvice>(advice);
    return seen;
}

struct AccessCase {
    const char* name;
    bool deviceGroup; // the device's group is DeviceGroup(), else root
    mode_t mode;
    PortState state;
    AccessAdvice advice;
};

void PrintTo(const AccessCase& row, std::ostream* os) {
    *os << row.name;
}

class PortAccessAsNobody : public PortFixture, public ::testing::WithParamInterface<AccessCase> {
protected:
    // The base class has to run first, since it makes the pseudo-terminal and the link in m_dir.
    // GTEST_SKIP() returns from SetUp() and the test body does not run.
    void SetUp() override {
        PortFixture::SetUp();
        if (getuid() != 0)
            GTEST_SKIP() << "needs root to set the device's owner and to become nobody";
        // nobody has to reach the link and see the device at all.
        ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    }
};

// Joining a group helps only when that group may read and write the device.
TEST_P(PortAccessAsNobody, AdviceFollowsOwnerGroupAndMode) {
    const AccessCase& c = GetParam();
    const gid_t gid = c.deviceGroup ? DeviceGroup() : 0;
    const std::string slave = m_pty.SlavePath();
    // The owner is root in each row, so nobody's access depends on the group and other bits alone.
    ASSERT_EQ(chown(slave.c_str(), 0, gid), 0);
    ASSERT_EQ(chmod(slave.c_str(), c.mode), 0);
    // Owner, group and mode are expected only when permission is lacking; otherwise they stay
    // empty and zero.
    Seen expected{c.state, c.advice, "", "", 0};
    if (c.state == PortState::NoPermission)
        expected = {c.state, c.advice, "root", GroupName(gid), c.mode};
    EXPECT_EQ(DescribeAsNobody(), expected);
}

// The port needs both reading and writing. With 0660 the group has both, so joining it helps, even
// when the group is root. With 0640 or 0620 the group has only one of them, so a member would
// still be refused and the advice is to ask the administrator. With 0666 nobody gets in without
// any advice.
INSTANTIATE_TEST_SUITE_P(
    Modes, PortAccessAsNobody,
    ::testing::Values(
        AccessCase{"RootOnly", false, 0600, PortState::NoPermission,
                   AccessAdvice::AskAdministrator},
        AccessCase{"RootGroupReadWrite", false, 0660, PortState::NoPermission,
                   AccessAdvice::JoinGroup},
        AccessCase{"GroupReadWrite", true, 0660, PortState::NoPermission, AccessAdvice::JoinGroup},
        AccessCase{"GroupReadOnly", true, 0640, PortState::NoPermission,
                   AccessAdvice::AskAdministrator},
        AccessCase{"GroupWriteOnly", true, 0620, PortState::NoPermission,
                   AccessAdvice::AskAdministrator},
        AccessCase{"EveryoneReadWrite", false, 0666, PortState::Available, AccessAdvice::None}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PortFixture, NamesTheDeviceAndWhereItsLinkLeads) {
    const PortDescription port = DescribeComPort(3);
    EXPECT_EQ(port.name, "COM3");
    EXPECT_EQ(port.path, (m_dir / "COM3").string());
    EXPECT_EQ(port.target, m_pty.SlavePath());
    EXPECT_EQ(port.state, PortState::Available);
    EXPECT_EQ(port.advice, AccessAdvice::None);

    // A device described by its own path has that path as its name, and no target because it is
    // not a link.
    const PortDescription byPath = DescribePortPath(m_pty.SlavePath());
    EXPECT_EQ(byPath.name, m_pty.SlavePath());
    EXPECT_EQ(byPath.target, "");
    EXPECT_EQ(byPath.state, PortState::Available);
}

TEST_F(PortFixture, TellsALinkThatPointsNowhereFromAMissingName) {
    const std::string gone = (m_dir / "no-such-device").string();
    std::filesystem::create_symlink(gone, m_dir / "COM4");
    const PortDescription dangling = DescribeComPort(4);
    EXPECT_EQ(dangling.state, PortState::DanglingLink);
    EXPECT_EQ(dangling.target, gone);
    EXPECT_EQ(DescribeComPort(5).state, PortState::Missing);
    // COM30 lies outside the numbering, so it has no path at all, yet it is reported as missing
    // just like COM5, which has a path with nothing there.
    EXPECT_EQ(DescribeComPort(30).path, "");
    EXPECT_EQ(DescribeComPort(30).state, PortState::Missing);
}

TEST_F(PortFixture, TellsWhoHoldsABusyPort) {
    {
        // flock() locks belong to the open file description, so a second open in this same process
        // conflicts just as another program's would. The inner scope closes the descriptor and so
        // releases the lock before OpenPort() below needs the device.
        const UniqueFd other(open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(other && flock(other.Fd(), LOCK_EX | LOCK_NB) == 0);
        EXPECT_EQ(DescribeComPort(3).state, PortState::Busy);
    }
    // The lock is now held by the link's own port, which is told apart from a port that someone
    // else holds.
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    EXPECT_EQ(DescribeComPort(3).state, PortState::HeldHere);
}

} // namespace
