// Exchanges while a 1 ms interval timer interrupts the tool's thread, with the handler
// installed with and without SA_RESTART: the interrupted calls are the link's business, so
// no error reaches the caller and no time-out grows beyond its bound or ends early.

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/commands.h"
#include "protocol/config_exchange.h"
#include "protocol/device_scan.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "sim/zarq_device.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <sys/time.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Written from the signal handler, hence atomic. It is never reset, so users compare two readings
// of it.
std::atomic<int> g_alarms{0};

void CountAlarm(int) {
    g_alarms.fetch_add(1, std::memory_order_relaxed);
}

struct SignalCase {
    const char* name;
    int flags;
};

// Found by gtest through argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const SignalCase& row, std::ostream* os) {
    *os << row.name;
}

class IntervalTimer : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override {
        // The simulator's thread inherits a blocked SIGALRM, so every alarm hits this thread.
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        m_device = std::make_unique<ZarqDevice>();
        ASSERT_TRUE(m_device->Start());
        pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);

        // The handler goes in before the timer starts, because the default action of SIGALRM ends
        // the process.
        struct sigaction action {};
        action.sa_handler = CountAlarm;
        action.sa_flags = GetParam().flags;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(SIGALRM, &action, &m_oldAction), 0);
        // Both the first delay and the interval are 0 s and 1000 us, that is 1 ms.
        const itimerval every{{0, 1000}, {0, 1000}};
        ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
        // The timer is already running, so the open is interrupted as well.
        ASSERT_EQ(OpenPort(m_device->SlavePath().c_str(), 9600), 1);
    }

    void TearDown() override {
        // The timer stops before the old action returns, or an alarm could meet the default action
        // and end the process. This also runs when an assertion in SetUp failed.
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &m_oldAction, nullptr);
        // The port closes before the simulator goes, so no hang-up reaches an open port.
        ClosePort();
        m_device.reset();
    }

    std::unique_ptr<ZarqDevice> m_device;
    struct sigaction m_oldAction {};
};

TEST_P(IntervalTimer, ExchangesSucceed) {
    const int alarmsBefore = g_alarms.load();
    const DeviceCommand& play = *FindDeviceCommand(CMD_PLAY);
    const ConfigBlock written = EncodeUnifiedBlock({.baudCode = 0xB8, .deviceId = 1});
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(ProbeDevice(), 1);
        EXPECT_EQ(ExchangeCommand(CommandProtocol::Plain, 1, play, "3 4").reply,
                  BuildPlainFrame(1, CMD_PLAY, std::array<uint8_t, 1>{0}));
        const CommandExchange modbus = ExchangeCommand(CommandProtocol::ModbusRtu, 1, play, "3");
        // A Modbus reply to this command echoes the request, while the plain reply above carries
        // the command code with a single 0 byte.
        EXPECT_EQ(modbus.reply, modbus.request);
        EXPECT_TRUE(WriteConfig(written));
        ConfigBlock read;
        EXPECT_TRUE(ReadConfig(read));
        EXPECT_EQ(read, written);
        EXPECT_FALSE(PortLineLost());
    }
    // Guards against an empty success: at one alarm per millisecond, 100 alarms need only about
    // 100 ms of the ten rounds.
    EXPECT_GT(g_alarms.load() - alarmsBefore, 100) << "the timer hardly interrupted anything";
}

// A time-out is a correctness bound: it must neither end early nor restart at each signal.
// The upper bound is generous, for a busy machine.
struct TimedOutcome {
    Clock::duration took;
    int alarms;
};

// Takes the alarm count as a difference, so alarms from before the call do not count.
template <class Exchange> TimedOutcome Timed(Exchange exchange) {
    const int alarmsBefore = g_alarms.load();
    const auto start = Clock::now();
    exchange();
    return {Clock::now() - start, g_alarms.load() - alarmsBefore};
}

constexpr milliseconds kGenerousSlack{900};

TEST_P(IntervalTimer, TimeOutsKeepTheirBound) {
    m_device->SetFaults({.silent = true});
    std::array<uint8_t, 6> buffer{};
    // Neither a byte count nor the failure value -1, so the 0 expected below must come from the
    // read.
    int count = -2;
    const TimedOutcome read = Timed([&] { count = ReadPort(buffer.data(), 6); });
    EXPECT_EQ(count, 0);
    EXPECT_GE(read.took, milliseconds(106));
    EXPECT_LT(read.took, milliseconds(106) + kGenerousSlack);
    EXPECT_GT(read.alarms, 10);

    bool probed = true;
    const TimedOutcome probe = Timed([&] { probed = ProbeDevice() == 1; });
    EXPECT_FALSE(probed);
    // 5 + 106 = 111 ms at least, and with the slack less than 1011 ms.
    EXPECT_GE(probe.took, milliseconds(5 + 106));
    EXPECT_LT(probe.took, milliseconds(5 + 106) + kGenerousSlack);

    Bytes hunted{0};
    const TimedOutcome hunt = Timed([&] { hunted = ReadPlainReply(10); });
    EXPECT_TRUE(hunted.empty());
    // 10 * 102 = 1020 ms at least, and less than 1920 ms.
    EXPECT_GE(hunt.took, milliseconds(10 * (101 + 1)));
    EXPECT_LT(hunt.took, milliseconds(10 * (101 + 1)) + kGenerousSlack);

    ConfigBlock block;
    bool read26 = true;
    const TimedOutcome config = Timed([&] { read26 = ReadConfig(block); });
    EXPECT_FALSE(read26);
    EXPECT_GE(config.took, milliseconds(26 + 100));
    // The lower bound is 126 ms; the upper one is 231 ms plus the slack, 1131 ms.
    EXPECT_LT(config.took, milliseconds(5 + 100 + 26 + 100) + kGenerousSlack);
    EXPECT_FALSE(PortLineLost());
}

// Linux restarts a blocking terminal read or write under SA_RESTART but still ends poll with
// EINTR, so the two rows interrupt different calls.
const SignalCase kSignalCases[] = {{"WithoutRestart", 0}, {"WithRestart", SA_RESTART}};

INSTANTIATE_TEST_SUITE_P(Signals, IntervalTimer, ::testing::ValuesIn(kSignalCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
