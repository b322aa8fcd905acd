// zarqctl held up between its write and its read, as a busy PC holds a process: stopped
// while its request is on the line and let go some milliseconds later. A fast unit (1 ms
// turnaround at 115200 bit/s) still gets every reply taken, and the line is not believed to
// echo.

#include "zarqctl_fixture.h"

#include <csignal>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <thread>

namespace {

using std::chrono::milliseconds;

struct StallCase {
    const char* name;
    std::vector<std::string> command;
    std::size_t framesBefore; // the frames the unit has once the command's request came
};

void PrintTo(const StallCase& row, std::ostream* os) {
    *os << row.name;
}

class StalledZarqctl : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledZarqctl, AFastUnitIsStillHeard) {
    const StallCase& c = GetParam();
    for (const milliseconds late : {milliseconds(2), milliseconds(5), milliseconds(12),
                                    milliseconds(30)}) {
        SCOPED_TRACE(late.count());
        ZarqOptions options;
        options.rate = 115200;
        options.turnaround = milliseconds(1);
        SimulatedPorts ports; // a unit of its own for each stall
        ZarqDevice& device = ports.Add(1, options);
        std::vector<std::string> args{"--port", "COM1", "--rate", "115200", "--json"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        ChildProcess zarqctl(ZARQCTL_PATH, args);
        ASSERT_TRUE(zarqctl.Started());
        // The unit has the request: zarqctl is waiting for it to leave, or for the reply.
        ASSERT_TRUE(device.WaitForFrames(c.framesBefore, std::chrono::seconds(5)));
        kill(zarqctl.Pid(), SIGSTOP);
        std::this_thread::sleep_for(late);
        kill(zarqctl.Pid(), SIGCONT);
        const std::string out = zarqctl.Out().Rest();
        const int status = zarqctl.Reap();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << out << zarqctl.Err().Rest();
        const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(json.is_object()) << out;
        EXPECT_FALSE(json.contains("line_echoes")) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StalledZarqctl,
    ::testing::Values(StallCase{"PlainPause", {"pause"}, 1},
                      // A Modbus write is preceded by the frame that finds out the line's echo.
                      StallCase{"ModbusPause", {"--modbus", "pause"}, 2},
                      StallCase{"PlainPlayOfOneSegment", {"play", "3"}, 2},
                      StallCase{"ConfigurationRead", {"config", "read"}, 1}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
