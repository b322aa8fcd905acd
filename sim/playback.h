#pragma once
// What the device's player does with commands 0x04-0x12.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMinVolume = 0;
inline constexpr int kMaxVolume = 30;
inline constexpr int kStartVolume = 20;
inline constexpr int kSegmentCount = 128;

enum class PlayerState { Stopped, Playing, Paused };

struct PlaybackState {
    PlayerState state = PlayerState::Stopped;
    int segment = 0;              // the current segment 1..128, 0 for none
    bool loop = false;            // the current segment repeats
    std::vector<uint8_t> queue{}; // segments to play after the current one
    int volume = kStartVolume;    // 0..30
    bool rs485 = false;           // work-control switches; at power-up as stored
    bool mp3 = false;
    friend bool operator==(const PlaybackState&, const PlaybackState&) = default;
};

// True for the codes 0x04-0x12 that the player acts on.
bool IsPlaybackCommand(uint8_t command);

// Carries out one command. `data` holds the segment numbers of a play or loop play; numbers
// outside 1..128 are no segment. A line saying what the device did, or nothing when the
// command is not a playback command.
std::optional<std::string> ApplyPlayback(PlaybackState& state, uint8_t command,
                                         std::span<const uint8_t> data);
