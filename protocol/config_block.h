#pragma once
// The device's stored configuration: one 21-byte block in a unified or a per-channel form.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::size_t kConfigBlockSize = 21;
inline constexpr int kInputCount = 16;

// Byte offsets within the block.
enum ConfigOffset : std::size_t {
    kBlockSum = 0,
    kBaudCode = 1,
    kDeviceId = 2,
    kUnifiedFlags = 3,
    kNoSampleMask = 4, // two bytes
    kPreemptMask = 6,  // two bytes
    kStopMask = 8,     // two bytes
    kInputModes = 10,  // eight bytes, two inputs a byte
    kRs485Flag = 18,
    kMp3Flag = 19,
    kSpareFlag = 20,
};

struct ConfigBlock {
    std::array<uint8_t, kConfigBlockSize> bytes{};
    friend bool operator==(const ConfigBlock&, const ConfigBlock&) = default;
};

// Stored as the low four bits; None (15) is what no selection writes.
enum class InputMode : uint8_t {
    CloseOnce,
    CloseLoop,
    OpenOnce,
    OpenLoop,
    ChangeOnce,
    ChangeTwo,
    MultiLoop,
    BinaryHigh,
    BinaryLow,
    BcdHigh,
    BcdLow,
    SevenSegHigh,
    SevenSegLow,
    GrayPositive,
    GrayNegative,
    None = 15,
};

inline constexpr int kUnifiedModeCount = 15;
inline constexpr int kChannelModeCount = 5;

// Plain names of the modes by mode number, for scripts and the traffic log; 15 is "none",
// what no selection stores.
inline constexpr std::array<std::string_view, 16> kInputModeKeywords{
    "close-once",        "close-loop",    "open-once",     "open-loop",
    "change-once",       "change-two",    "multi-loop",    "binary-high",
    "binary-low",        "bcd-high",      "bcd-low",       "seven-segment-high",
    "seven-segment-low", "gray-positive", "gray-negative", "none",
};

// Mode from a list selection index (-1 for none): its low four bits.
InputMode InputModeFromIndex(int index);

// The two loop modes: they offer stop-on-open, and their play list has no queueing.
bool IsLoopMode(int modeIndex);

enum class PlayControl : uint8_t { Queue, Preempt, NoSample };

// Plain names of the play controls, by value.
inline constexpr std::array<std::string_view, 3> kPlayControlKeywords{"queue", "preempt",
                                                                      "no-sample"};

// The name of `play`; empty for a value outside the enumerators.
std::string_view PlayControlKeyword(PlayControl play);

// The play-control list offered for a mode selection index (-1 for none), in list order.
std::span<const PlayControl> PlayItemsForMode(int modeIndex);

// The play control a writer stores for the two selection indexes (-1 for none).
PlayControl PlayControlFromSelection(int modeIndex, int playIndex);

struct BaudEntry {
    std::string_view text;
    int rate;
    uint8_t code;
};

// "4800 BPS" ... "115200 BPS" in list order.
extern const std::array<BaudEntry, 7> kBaudTable;

// Code of an exactly equal table text; 0 when there is none.
uint8_t BaudCodeFromText(std::string_view text);

// List index of a code; 0 ("4800 BPS") for every code not in the table.
int BaudIndexFromCode(uint8_t code);

// The code of a rate of the table, in bit/s; nothing for any other rate.
std::optional<uint8_t> BaudCodeFromRate(int rate);

// The rate a code of the table stands for; nothing for a code outside the table.
std::optional<int> RateFromBaudCode(uint8_t code);

// A device ID is a whole decimal number from 0 to 255, with blanks around it allowed; any
// other text (a sign, junk, a larger number, nothing) is no device ID.
std::optional<uint8_t> ParseDeviceId(std::string_view text);

struct UnifiedSettings {
    uint8_t baudCode = 0;
    uint8_t deviceId = 0;
    InputMode inputMode = InputMode::CloseOnce;
    PlayControl playControl = PlayControl::Queue;
    bool stopOnOpen = false;
    bool rs485Flag = false;
    bool mp3Flag = false;
    bool spareFlag = false;
    friend bool operator==(const UnifiedSettings&, const UnifiedSettings&) = default;
};

struct ChannelInput {
    InputMode mode = InputMode::CloseOnce;
    PlayControl playControl = PlayControl::Queue;
    bool stopOnOpen = false;
    friend bool operator==(const ChannelInput&, const ChannelInput&) = default;
};

struct ChannelSettings {
    uint8_t baudCode = 0;
    uint8_t deviceId = 0;
    std::array<ChannelInput, kInputCount> inputs{}; // inputs[0] is input 1
    bool rs485Flag = false;
    bool mp3Flag = false;
    bool spareFlag = false;
    friend bool operator==(const ChannelSettings&, const ChannelSettings&) = default;
};

// Sets blockSum to the sum of bytes 1..20 modulo 256.
void SealConfigBlock(ConfigBlock& block);

// True when blockSum is the sum of bytes 1..20 modulo 256.
bool ConfigBlockValid(const ConfigBlock& block);

// True when the block carries the unified mark (bit 7 of byte 3), which every unified block
// has and no per-channel block has: the one thing in a block that tells its form. The
// dialogs decide nothing by it; a log and zarqctl show the block in the form it names.
bool IsUnifiedBlock(const ConfigBlock& block);

// The play-control bits of input `index` (0 for input 1), or the unified ones for
// kUnifiedPlayBits, as stored: bit 0 Preempt, bit 1 NoSample. Both set (3) is a value no
// writer stores; a dialog keeps it as it was read.
inline constexpr int kUnifiedPlayBits = -1;
uint8_t StoredPlayBits(const ConfigBlock& block, int index);
void SetStoredPlayBits(ConfigBlock& block, int index, uint8_t bits);

// The parts of a block as an operator knows them.
enum class ConfigPart {
    Rate, // the baud code
    DeviceId,
    Inputs, // form, input modes, play controls, stop-on-open
    Rs485,
    Mp3,
    Spare,
};

// The parts in which two blocks differ, in block order; the block sum is no part.
std::vector<ConfigPart> DifferingParts(const ConfigBlock& a, const ConfigBlock& b);

ConfigBlock EncodeUnifiedBlock(const UnifiedSettings& settings);
UnifiedSettings DecodeUnifiedBlock(const ConfigBlock& block);
ConfigBlock EncodeChannelBlock(const ChannelSettings& settings);
ChannelSettings DecodeChannelBlock(const ConfigBlock& block);
