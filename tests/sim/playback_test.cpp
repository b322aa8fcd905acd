// The player's state after sequences of commands, plain and Modbus alike.

#include "device_fixture.h"

#include "protocol/commands.h"

#include <vector>

namespace {

// Plays a list of commands to a fresh device and compares the complete player state at the end.
// Each step goes out as a plain frame or as a Modbus register write, and its reply must be right
// before the next step is sent, so the order of the list is the order the device sees. Both forms
// use the same command codes and expect the same effects. Two further tests cover a power cycle
// and command codes the device does not know.
struct Step {
    bool modbus;
    // Used as the command byte of a plain frame or as the register address of a Modbus write.
    uint8_t command;
    Bytes data; // plain: the data bytes; Modbus: one byte, the register value
};

Step Plain(uint8_t command, Bytes data = {}) {
    return {false, command, std::move(data)};
}
// Always stores exactly one byte, which the test relies on when it reads data[0]. A byte also
// keeps the register value at 255 or below, so the device has no reason to refuse it as too large.
Step Modbus(uint8_t command, uint8_t value) {
    return {true, command, {value}};
}

struct PlaybackCase {
    const char* name;
    std::vector<Step> steps;
    // Fields a row does not name keep their defaults and are compared too, so a command that
    // changes something extra makes its row fail.
    PlaybackState expected;
};

void PrintTo(const PlaybackCase& row, std::ostream* os) {
    *os << row.name;
}

// Builds plain commands without data, which suits the volume steps.
std::vector<Step> Repeated(uint8_t command, int count) {
    return std::vector<Step>(static_cast<std::size_t>(count), Plain(command));
}

// Segments run from 1 to 128 and wrap at both ends: next after 128 gives 1, and previous before 1
// gives 128. Next takes a queued segment first, so {3, 9} goes to 9 rather than 4. The volume rows
// send two commands more than are needed to reach the limit, which shows that it holds. In the
// mixed row, next also resumes a paused player: play 4, pause, next ends in playing 5.
const PlaybackCase kPlaybackCases[] = {
    {"PlayQueuesTheRest",
     {Plain(CMD_PLAY, {3, 4, 5})},
     PlaybackState{.state = PlayerState::Playing, .segment = 3, .queue = {4, 5}}},
    {"NextTakesTheQueue",
     {Plain(CMD_PLAY, {3, 9}), Plain(CMD_NEXT)},
     PlaybackState{.state = PlayerState::Playing, .segment = 9}},
    {"NextWrapsAfterTheLast",
     {Plain(CMD_PLAY, {128}), Plain(CMD_NEXT)},
     PlaybackState{.state = PlayerState::Playing, .segment = 1}},
    {"PrevWrapsBeforeTheFirst",
     {Plain(CMD_PLAY, {1}), Plain(CMD_PREV)},
     PlaybackState{.state = PlayerState::Playing, .segment = 128}},
    {"PrevGoesBack",
     {Plain(CMD_PLAY, {6}), Plain(CMD_PREV)},
     PlaybackState{.state = PlayerState::Playing, .segment = 5}},
    {"PausePauses",
     {Plain(CMD_PLAY, {2}), Plain(CMD_PAUSE)},
     PlaybackState{.state = PlayerState::Paused, .segment = 2}},
    {"PauseAgainResumes",
     {Plain(CMD_PLAY, {2}), Plain(CMD_PAUSE), Plain(CMD_PAUSE)},
     PlaybackState{.state = PlayerState::Playing, .segment = 2}},
    {"PauseWhenStoppedDoesNothing", {Plain(CMD_PAUSE)}, PlaybackState{}},
    {"StopClearsEverything", {Plain(CMD_PLAY, {2, 3}), Plain(CMD_STOP)}, PlaybackState{}},
    {"LoopPlay",
     {Plain(CMD_LOOP_PLAY, {5})},
     PlaybackState{.state = PlayerState::Playing, .segment = 5, .loop = true}},
    {"StopLoopKeepsPlaying",
     {Plain(CMD_LOOP_PLAY, {5}), Plain(CMD_STOP_LOOP)},
     PlaybackState{.state = PlayerState::Playing, .segment = 5}},
    {"PlayEndsALoop",
     {Plain(CMD_LOOP_PLAY, {5}), Plain(CMD_PLAY, {6})},
     PlaybackState{.state = PlayerState::Playing, .segment = 6}},
    {"PlayWithoutSegmentsChangesNothing", {Plain(CMD_PLAY)}, PlaybackState{}},
    {"LoopPlayOfSegmentZeroChangesNothing", {Plain(CMD_LOOP_PLAY, {0})}, PlaybackState{}},
    {"VolumeUp", {Plain(CMD_VOLUME_UP)}, PlaybackState{.volume = kStartVolume + 1}},
    {"VolumeStopsAt30", Repeated(CMD_VOLUME_UP, kMaxVolume - kStartVolume + 2),
     PlaybackState{.volume = kMaxVolume}},
    {"VolumeStopsAt0", Repeated(CMD_VOLUME_DOWN, kStartVolume + 2),
     PlaybackState{.volume = kMinVolume}},
    {"SwitchesOn",
     {Plain(CMD_485_ON), Plain(CMD_MP3_ON)},
     PlaybackState{.rs485 = true, .mp3 = true}},
    {"SwitchesOff",
     {Plain(CMD_485_ON), Plain(CMD_MP3_ON), Plain(CMD_485_OFF)},
     PlaybackState{.mp3 = true}},
    {"SpareCommandsChangeNothing", {Plain(CMD_SPARE1), Plain(CMD_SPARE2)}, PlaybackState{}},
    {"ModbusPlay",
     {Modbus(CMD_PLAY, 7)},
     PlaybackState{.state = PlayerState::Playing, .segment = 7}},
    {"ModbusLoopPlay",
     {Modbus(CMD_LOOP_PLAY, 9)},
     PlaybackState{.state = PlayerState::Playing, .segment = 9, .loop = true}},
    {"ModbusPlayOfNoSegment", {Modbus(CMD_PLAY, 200)}, PlaybackState{}},
    {"ModbusAndPlainMix",
     {Plain(CMD_PLAY, {4}), Modbus(CMD_PAUSE, 0), Modbus(CMD_NEXT, 0)},
     PlaybackState{.state = PlayerState::Playing, .segment = 5}},
    {"ModbusSwitch", {Modbus(CMD_MP3_ON, 0)}, PlaybackState{.mp3 = true}},
};

class Playback : public ::testing::TestWithParam<PlaybackCase>, public DeviceFixture {};

TEST_P(Playback, EndsInTheExpectedState) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    for (const Step& step : GetParam().steps) {
        // Both branches wait for the reply, which keeps successive requests from running together,
        // and ASSERT stops the list at the first step that is not answered correctly.
        if (step.modbus) {
            const ModbusFrame frame = BuildWriteRegisterFrame(1, step.command, step.data[0]);
            const Bytes request(frame.begin(), frame.end());
            ASSERT_EQ(Exchange(request, static_cast<int>(kModbusFrameSize)), request);
        } else {
            // The short reply confirms receipt and not a change: spare commands, play without
            // segments and pause while stopped are answered as well.
            ASSERT_EQ(Command(1, step.command, step.data), ShortReply(1, step.command));
        }
    }
    // Compares the state as a whole, including queue, loop flag, volume and both switches.
    EXPECT_EQ(m_device->Playback(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Playback, ::testing::ValuesIn(kPlaybackCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeviceTest, PowerCycleRestartsThePlayerWithStoredSwitches) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    // Gives the player a state that the power cycle has to wipe; otherwise the final check could
    // pass without a restart.
    ASSERT_EQ(Command(1, CMD_PLAY, {8}), ShortReply(1, CMD_PLAY));
    ConfigBlock block = m_device->StoredConfig();
    block.bytes[kRs485Flag] = 1;
    // Comes after the flag is changed, so that the block is sealed with its new content.
    SealConfigBlock(block);
    m_device->SetStoredConfig(block);
    m_device->PowerCycle();
    // The 485 switch comes back from the stored block, while segment 8 and the playing state are
    // gone.
    EXPECT_EQ(m_device->Playback(), PlaybackState{.rs485 = true});
}

// Modbus writes to registers 0x0003 and 0x0013 get an exception, but the plain protocol stays
// silent for the same numbers.
TEST_F(DeviceTest, UnknownPlainCommandGetsNoReply) {
    StartDevice();
    ASSERT_TRUE(Open(9600));
    EXPECT_EQ(Command(1, 0x03), Bytes{});
    EXPECT_EQ(Command(1, 0x13), Bytes{});
}

} // namespace
