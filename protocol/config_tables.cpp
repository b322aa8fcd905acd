/*
 * Holds the baud table and the play-control lists, and maps texts, rates and list selections to
 * the values a block stores. The baud lookups search the same table by different columns and
 * differ in how they report a miss: some fall back to 0, others return nothing.
 */
#include "config_block.h"

#include "text_number.h"

#include <algorithm>

// BaudIndexFromCode returns the row position, so the row order is the list order. No row may use
// code 0, which BaudCodeFromText returns for an unknown text.
const std::array<BaudEntry, 7> kBaudTable{{
    {"4800 BPS", 4800, 0x70},
    {"9600 BPS", 9600, 0xB8},
    {"14400 BPS", 14400, 0xD0},
    {"19200 BPS", 19200, 0xDC},
    {"38400 BPS", 38400, 0xEE},
    {"57600 BPS", 57600, 0xF4},
    {"115200 BPS", 115200, 0xFA},
}};

namespace {

// The loop modes have no queueing, so their list starts with Preempt.
constexpr std::array<PlayControl, 2> kLoopPlayItems{PlayControl::Preempt, PlayControl::NoSample};
constexpr std::array<PlayControl, 3> kPlayItems{PlayControl::Queue, PlayControl::Preempt,
                                                PlayControl::NoSample};

} // namespace

bool IsLoopMode(int modeIndex) {
    return modeIndex == static_cast<int>(InputMode::CloseLoop) ||
           modeIndex == static_cast<int>(InputMode::OpenLoop);
}

// The cast to unsigned makes -1 all ones, so its low four bits are 15, which is None.
InputMode InputModeFromIndex(int index) {
    return static_cast<InputMode>(static_cast<unsigned>(index) & 0x0Fu);
}

std::string_view PlayControlKeyword(PlayControl play) {
    // A value from outside the enumerators has no name rather than an out-of-range read.
    const auto index = static_cast<std::size_t>(play);
    return index < kPlayControlKeywords.size() ? kPlayControlKeywords[index] : std::string_view{};
}

// Both lists are static constants, so the returned span stays valid. Index -1 is no loop mode and
// gets the full list.
std::span<const PlayControl> PlayItemsForMode(int modeIndex) {
    if (IsLoopMode(modeIndex))
        return kLoopPlayItems;
    return kPlayItems;
}

// The same playIndex means different things by mode: 0 is Preempt for CloseLoop but Queue for
// CloseOnce.
PlayControl PlayControlFromSelection(int modeIndex, int playIndex) {
    const std::span<const PlayControl> items = PlayItemsForMode(modeIndex);
    // The sign is tested before the cast, which would turn -1 into a huge index. No selection
    // gives Queue even for a loop mode, whose list does not offer it.
    if (playIndex < 0 || static_cast<std::size_t>(playIndex) >= items.size())
        return PlayControl::Queue;
    return items[static_cast<std::size_t>(playIndex)];
}

uint8_t BaudCodeFromText(std::string_view text) {
    const auto entry = std::ranges::find(kBaudTable, text, &BaudEntry::text);
    return entry == kBaudTable.end() ? 0 : entry->code;
}

int BaudIndexFromCode(uint8_t code) {
    const auto entry = std::ranges::find(kBaudTable, code, &BaudEntry::code);
    return entry == kBaudTable.end() ? 0 : static_cast<int>(entry - kBaudTable.begin());
}

std::optional<uint8_t> BaudCodeFromRate(int rate) {
    const auto entry = std::ranges::find(kBaudTable, rate, &BaudEntry::rate);
    if (entry == kBaudTable.end())
        return std::nullopt;
    return entry->code;
}

// Unlike BaudIndexFromCode, this keeps an unknown code apart from 4800 bit/s.
std::optional<int> RateFromBaudCode(uint8_t code) {
    const auto entry = std::ranges::find(kBaudTable, code, &BaudEntry::code);
    if (entry == kBaudTable.end())
        return std::nullopt;
    return entry->rate;
}

std::optional<uint8_t> ParseDeviceId(std::string_view text) {
    // The limits are those of uint8_t, so the cast below loses nothing.
    const std::optional<int> value = ParseWholeNumber(text, 0, 0xFF);
    if (!value)
        return std::nullopt;
    return static_cast<uint8_t>(*value);
}
