// Who keeps a port busy: another program that has the device open, found through /proc,
// with the name and process number the system shows for it.

#include "port_fixture.h"

#include "link/port_holder.h"
#include "tests/support/child_process.h"

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// A shell that opens and locks the port, then becomes `sleep` with the port still open.
std::string HoldPortScript(const std::string& path) {
    return "exec 3<>'" + path + "' && flock -n 3 && echo ready && exec sleep 30";
}

// The same, but with the port only open, as the simulator behind a pseudo-terminal has it.
std::string OpenPortScript(const std::string& path) {
    return "exec 3<>'" + path + "' && echo ready && exec sleep 30";
}

// "ready" comes before the exec: the holder is `sleep` only once /proc says so.
bool BecomesSleep(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "sleep")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST_F(PortFixture, NamesTheProgramThatHoldsThePort) {
    // Through the COM link, as the port dialog asks, and by the device itself.
    const std::string link = (m_dir / "COM3").string();
    EXPECT_EQ(FindPortHolder(link), std::nullopt);
    ChildProcess holder("/bin/sh", {"-c", HoldPortScript(m_pty.SlavePath())});
    ASSERT_TRUE(holder.Started());
    ASSERT_NE(holder.Out().LineWith("ready"), "");
    ASSERT_TRUE(BecomesSleep(holder.Pid()));
    for (const std::string& path : {link, m_pty.SlavePath()}) {
        const std::optional<PortHolder> found = FindPortHolder(path);
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(found->name, "sleep");
        EXPECT_EQ(found->pid, holder.Pid());
    }
}

// Of two programs with the port open, the one that locked it holds it, whichever /proc lists
// first.
TEST_F(PortFixture, TheLockerIsTheHolder) {
    ChildProcess opener("/bin/sh", {"-c", OpenPortScript(m_pty.SlavePath())});
    ASSERT_TRUE(opener.Started());
    ASSERT_NE(opener.Out().LineWith("ready"), "");
    ASSERT_TRUE(BecomesSleep(opener.Pid()));
    ChildProcess locker("/bin/sh", {"-c", HoldPortScript(m_pty.SlavePath())});
    ASSERT_TRUE(locker.Started());
    ASSERT_NE(locker.Out().LineWith("ready"), "");
    ASSERT_TRUE(BecomesSleep(locker.Pid()));
    const std::optional<PortHolder> found = FindPortHolder(m_pty.SlavePath());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, locker.Pid());
}

TEST_F(PortFixture, NoHolderForThisProcessOrWhatIsNoDevice) {
    // This process is not "another program"; the port dialog says so in its own words.
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    EXPECT_EQ(FindPortHolder(m_pty.SlavePath()), std::nullopt);
    ClosePort();
    EXPECT_EQ(FindPortHolder((m_dir / "COM4").string()), std::nullopt);
    EXPECT_EQ(FindPortHolder(m_dir.string()), std::nullopt);
    EXPECT_EQ(FindPortHolder(""), std::nullopt);
}

} // namespace
