/*
 * Carries out the player's commands on a PlaybackState and words a log line for each.
 * ApplyPlayback looks the code up in one constant table and calls that entry's function, which
 * changes the state in place; IsPlaybackCommand asks the same table, so the two agree on what a
 * playback command is. There is no clock here: a segment does not end by itself, and the queue
 * moves on only when a next command takes from it.
 */
#include "playback.h"

#include "protocol/commands.h"

#include <algorithm>
#include <array>

namespace {

// Takes an int, so a data byte widens without loss: 0 and 129 to 255 are refused.
bool IsSegment(int number) {
    return number >= 1 && number <= kSegmentCount;
}

std::string Playing(const PlaybackState& state) {
    std::string line =
        (state.loop ? "looping segment " : "playing segment ") + std::to_string(state.segment);
    if (!state.queue.empty()) {
        line += ", then";
        for (const uint8_t next : state.queue)
            line += ' ' + std::to_string(next);
    }
    return line;
}

void StartSegment(PlaybackState& state, int segment) {
    state.segment = segment;
    state.state = PlayerState::Playing;
}

std::string Play(PlaybackState& state, std::span<const uint8_t> data) {
    std::vector<uint8_t> segments;
    // Keeps order and repeats: the data 5, 0, 200, 5 becomes 5, 5.
    std::ranges::copy_if(data, std::back_inserter(segments), IsSegment);
    // Returns before the state is touched, so a play without a usable number leaves the current
    // playback alone; front() and begin() + 1 below need at least one entry.
    if (segments.empty())
        return "play: no segment 1-128 given";
    state.loop = false;
    state.queue.assign(segments.begin() + 1, segments.end());
    StartSegment(state, segments.front());
    return Playing(state);
}

std::string LoopPlay(PlaybackState& state, std::span<const uint8_t> data) {
    // Looks at the first byte only, unlike Play: the data 0, 5 is refused although 5 is a segment.
    if (data.empty() || !IsSegment(data.front()))
        return "loop play: no segment 1-128 given";
    state.loop = true;
    state.queue.clear();
    StartSegment(state, data.front());
    return Playing(state);
}

std::string StopLoop(PlaybackState& state, std::span<const uint8_t>) {
    state.loop = false;
    return "loop off";
}

template <int Step> std::string StepVolume(PlaybackState& state, std::span<const uint8_t>) {
    state.volume = std::clamp(state.volume + Step, kMinVolume, kMaxVolume);
    return "volume " + std::to_string(state.volume);
}

// Next takes the queue first; both wrap around the 128 segments.
template <int Step> std::string StepSegment(PlaybackState& state, std::span<const uint8_t>) {
    // Previous leaves the queue as it is, and neither direction changes the loop flag.
    if (Step > 0 && !state.queue.empty()) {
        StartSegment(state, state.queue.front());
        state.queue.erase(state.queue.begin());
    } else {
        // With no current segment, next must reach 1 and previous 128: (0 - 1 + 1 + 128) % 128 + 1
        // = 1 and (1 - 1 - 1 + 128) % 128 + 1 = 128. Adding kSegmentCount keeps the left side of %
        // from going negative.
        const int from = state.segment == 0 ? (Step > 0 ? 0 : 1) : state.segment;
        StartSegment(state, (from - 1 + Step + kSegmentCount) % kSegmentCount + 1);
    }
    return Playing(state);
}

// Pause toggles, as the players in these devices do.
std::string Pause(PlaybackState& state, std::span<const uint8_t>) {
    switch (state.state) {
    case PlayerState::Playing:
        state.state = PlayerState::Paused;
        return "paused at segment " + std::to_string(state.segment);
    case PlayerState::Paused:
        state.state = PlayerState::Playing;
        return "resumed segment " + std::to_string(state.segment);
    case PlayerState::Stopped:
        break;
    }
    return "pause: nothing playing";
}

std::string Stop(PlaybackState& state, std::span<const uint8_t>) {
    // Volume and the two work-control switches outlive a stop.
    state.state = PlayerState::Stopped;
    state.segment = 0;
    state.loop = false;
    state.queue.clear();
    return "stopped";
}

template <bool PlaybackState::*Switch, bool On>
std::string SetSwitch(PlaybackState& state, std::span<const uint8_t>) {
    state.*Switch = On;
    return std::string(Switch == &PlaybackState::rs485 ? "RS-485 " : "MP3 ") + (On ? "on" : "off");
}

template <int Number> std::string Spare(PlaybackState&, std::span<const uint8_t>) {
    return "spare command " + std::to_string(Number) + ": no effect";
}

struct PlaybackCommand {
    uint8_t code;
    std::string (*apply)(PlaybackState&, std::span<const uint8_t>);
};

// The size must equal the number of rows: a slot left over would hold code 0 and a null function,
// which FindCommand would hand out for command 0.
constexpr std::array<PlaybackCommand, 15> kPlaybackCommands{{
    {CMD_PLAY, Play},
    {CMD_VOLUME_UP, StepVolume<+1>},
    {CMD_VOLUME_DOWN, StepVolume<-1>},
    {CMD_NEXT, StepSegment<+1>},
    {CMD_PREV, StepSegment<-1>},
    {CMD_PAUSE, Pause},
    {CMD_STOP, Stop},
    {CMD_LOOP_PLAY, LoopPlay},
    {CMD_STOP_LOOP, StopLoop},
    {CMD_485_ON, SetSwitch<&PlaybackState::rs485, true>},
    {CMD_485_OFF, SetSwitch<&PlaybackState::rs485, false>},
    {CMD_MP3_ON, SetSwitch<&PlaybackState::mp3, true>},
    {CMD_MP3_OFF, SetSwitch<&PlaybackState::mp3, false>},
    {CMD_SPARE1, Spare<1>},
    {CMD_SPARE2, Spare<2>},
}};

const PlaybackCommand* FindCommand(uint8_t command) {
    const auto entry = std::ranges::find(kPlaybackCommands, command, &PlaybackCommand::code);
    return entry == kPlaybackCommands.end() ? nullptr : &*entry;
}

} // namespace

bool IsPlaybackCommand(uint8_t command) {
    return FindCommand(command) != nullptr;
}

std::optional<std::string> ApplyPlayback(PlaybackState& state, uint8_t command,
                                         std::span<const uint8_t> data) {
    const PlaybackCommand* entry = FindCommand(command);
    if (entry == nullptr)
        return std::nullopt;
    return entry->apply(state, data);
}
