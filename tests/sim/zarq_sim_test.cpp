// The program zarq-sim, started as a child process like a user would start it.

#include "device_fixture.h"

#include "protocol/commands.h"
#include "protocol/config_exchange.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Output of a child process, read line by line with a time limit.
class ChildOutput {
public:
    explicit ChildOutput(int fd) : m_fd(fd) {}
    ~ChildOutput() { close(m_fd); }
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    // The next line that contains `part` (earlier lines are skipped); empty at the end of the
    // output or after kWaitLimit.
    std::string LineWith(const std::string& part) {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (line.find(part) != std::string::npos)
                    return line;
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char chunk[256];
            const ssize_t count = read(m_fd, chunk, sizeof chunk);
            if (count <= 0)
                return {};
            m_buffer.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Everything until the child closes its end.
    std::string Rest() {
        std::string text = std::move(m_buffer);
        char chunk[256];
        ssize_t count = 0;
        while ((count = read(m_fd, chunk, sizeof chunk)) > 0)
            text.append(chunk, static_cast<std::size_t>(count));
        return text;
    }

private:
    int m_fd;
    std::string m_buffer;
};

class ZarqSimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvantis-zarq-sim-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_link = m_dir / "COM1";
    }
    void TearDown() override {
        ClosePort();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        unsetenv("ORVANTIS_PORT_DIR");
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Starts zarq-sim with `args`; its standard output goes to `out`, its errors to `err`.
    void Spawn(const std::vector<std::string>& args) {
        int outPipe[2];
        int errPipe[2];
        ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(ZARQ_SIM_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int failed =
            posix_spawn(&m_pid, ZARQ_SIM_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(outPipe[1]);
        close(errPipe[1]);
        out = std::make_unique<ChildOutput>(outPipe[0]);
        err = std::make_unique<ChildOutput>(errPipe[0]);
        ASSERT_EQ(failed, 0);
    }

    // Waits for the child's end; its wait status.
    int Reap() {
        int status = 0;
        EXPECT_EQ(waitpid(m_pid, &status, 0), m_pid);
        m_pid = -1;
        return status;
    }

    fs::path m_dir;
    fs::path m_link;
    pid_t m_pid = -1;
    std::unique_ptr<ChildOutput> out;
    std::unique_ptr<ChildOutput> err;
};

TEST_F(ZarqSimProgram, ServesThroughItsLinkAndRemovesItOnSigterm) {
    Spawn({"--link", m_link.string(), "--rate", "19200", "--id", "7"});
    const std::string ready = out->LineWith("zarq-sim ready: ");
    ASSERT_FALSE(ready.empty()) << err->Rest();
    EXPECT_NE(ready.find(m_link.string() + " -> /dev/pts/"), std::string::npos) << ready;
    EXPECT_NE(ready.find("19200 bit/s, ID 7"), std::string::npos) << ready;
    ASSERT_TRUE(fs::is_symlink(m_link));

    // Through ORVANTIS_PORT_DIR, as the tool finds it.
    setenv("ORVANTIS_PORT_DIR", m_dir.c_str(), 1);
    ASSERT_EQ(OpenPort("\\\\.\\COM1", 9600), 1);
    EXPECT_FALSE(Probe());
    ASSERT_EQ(OpenPort("\\\\.\\COM1", 19200), 1);
    EXPECT_TRUE(Probe());
    EXPECT_FALSE(out->LineWith("probe: identified").empty());
    EXPECT_EQ(Command(7, CMD_PLAY, {3}), ShortReply(7, CMD_PLAY));
    EXPECT_FALSE(out->LineWith("playing segment 3").empty());
    ClosePort();

    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    const int status = Reap();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_link)));
}

TEST_F(ZarqSimProgram, Sigusr1PowerCyclesIntoTheWrittenRate) {
    Spawn({"--link", m_link.string()});
    ASSERT_FALSE(out->LineWith("zarq-sim ready: ").empty()) << err->Rest();
    ASSERT_EQ(OpenPort(m_link.c_str(), 9600), 1);
    UnifiedSettings settings;
    settings.baudCode = 0xEE; // 38400
    settings.deviceId = 2;
    ASSERT_TRUE(WriteConfig(EncodeUnifiedBlock(settings)));
    ASSERT_EQ(kill(m_pid, SIGUSR1), 0);
    EXPECT_FALSE(out->LineWith("power cycled: 38400 bit/s, ID 2").empty());
    ASSERT_EQ(OpenPort(m_link.c_str(), 38400), 1);
    EXPECT_TRUE(Probe());
    ClosePort();
    ASSERT_EQ(kill(m_pid, SIGINT), 0);
    const int status = Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ZarqSimProgram, FaultFlagsGarbleTheReplies) {
    Spawn({"--link", m_link.string(), "--stale-ack", "--zeros"});
    ASSERT_FALSE(out->LineWith("zarq-sim ready: ").empty()) << err->Rest();
    ASSERT_EQ(OpenPort(m_link.c_str(), 9600), 1);
    EXPECT_FALSE(Probe());
    EXPECT_FALSE(out->LineWith("-> 00 00 00 00 00 00 F0 00 06 01 00 F7").empty());
    ClosePort();
}

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const BadArguments& row, std::ostream* os) {
    *os << row.name;
}

class ZarqSimRejects : public ZarqSimProgram, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(ZarqSimRejects, WithAMessageAndNoLink) {
    std::vector<std::string> args{"--link", m_link.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Spawn(args);
    const std::string message = err->Rest();
    const int status = Reap();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(message.rfind("zarq-sim: ", 0), 0u) << message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_link)));
}

const BadArguments kBadArguments[] = {
    {"RateNotInTheTable", {"--rate", "1200"}},
    {"RateJunk", {"--rate", "96OO"}},
    {"RateHuge", {"--rate", "99999999999999999999999"}},
    {"IdTooLarge", {"--id", "256"}},
    {"IdNegative", {"--id", "-1"}},
    {"IdWithBlank", {"--id", " 5"}},
    {"StrayMissingValue", {"--stray"}},
    {"DelayEmpty", {"--delay", ""}},
    {"UnknownOption", {"--bogus"}},
};

INSTANTIATE_TEST_SUITE_P(Arguments, ZarqSimRejects, ::testing::ValuesIn(kBadArguments),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ZarqSimProgram, HelpExplainsTheOptions) {
    Spawn({"--help"});
    const std::string text = out->Rest();
    const int status = Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* option :
         {"--link", "--rate", "--id", "--silent", "--stale-ack", "--zeros", "--hang-up", "USR1"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
