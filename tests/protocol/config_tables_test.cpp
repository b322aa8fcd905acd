/*
 * Checks the lookups between what is selected or shown and what is stored: rate texts, mode
 * indices, play selections and keywords. The list of play items depends on the mode, so a play
 * index has a meaning only together with its mode. A lookup that finds nothing gives a fixed
 * fallback instead of an error, and the tests pin those fallbacks.
 */
#include "protocol/config_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Codes must differ between rows: two rows with the same code would lead to one index, and one of
// them would fail here.
TEST(BaudTable, TextAndCodeLeadToTheSameRow) {
    for (std::size_t i = 0; i < kBaudTable.size(); ++i) {
        EXPECT_EQ(BaudCodeFromText(kBaudTable[i].text), kBaudTable[i].code);
        EXPECT_EQ(BaudIndexFromCode(kBaudTable[i].code), static_cast<int>(i));
    }
}

TEST(BaudCodeFromText, NeedsAnExactText) {
    EXPECT_EQ(BaudCodeFromText("9600 BPS"), 0xB8);
    EXPECT_EQ(BaudCodeFromText("115200 BPS"), 0xFA);
    // Letter case, a missing unit and outer spaces all count as a mismatch, which is reported as
    // code 0.
    for (std::string_view text : {"9600 bps", "9600", "9600 BPS ", " 9600 BPS", ""})
        EXPECT_EQ(BaudCodeFromText(text), 0) << '"' << text << '"';
}

// Index 0 is the first row and also the answer for an unknown code, so it does not tell whether
// the code was found.
TEST(BaudIndexFromCode, UnknownCodesShowTheFirstRate) {
    EXPECT_EQ(BaudIndexFromCode(0x70), 0);
    EXPECT_EQ(BaudIndexFromCode(0x00), 0);
    EXPECT_EQ(BaudIndexFromCode(0x71), 0);
    EXPECT_EQ(BaudIndexFromCode(0xDC), 3);
}

// None is 15, the highest value that fits the nibble a mode is stored in.
TEST(InputModeFromIndex, NoSelectionIsModeFifteen) {
    EXPECT_EQ(InputModeFromIndex(-1), InputMode::None);
    EXPECT_EQ(static_cast<int>(InputMode::None), 15);
    EXPECT_EQ(InputModeFromIndex(4), InputMode::ChangeOnce);
    EXPECT_EQ(InputModeFromIndex(14), InputMode::GrayNegative);
}

TEST(PlayControlKeyword, NamesEachValueAndNothingElse) {
    EXPECT_EQ(PlayControlKeyword(PlayControl::Queue), "queue");
    EXPECT_EQ(PlayControlKeyword(PlayControl::Preempt), "preempt");
    EXPECT_EQ(PlayControlKeyword(PlayControl::NoSample), "no-sample");
    // A value outside the enum gives an empty text.
    EXPECT_EQ(PlayControlKeyword(static_cast<PlayControl>(3)), "");
}

// The table is indexed by the stored mode value, so its order must follow the enum.
TEST(InputModeKeywords, NameEveryStoredMode) {
    EXPECT_EQ(kInputModeKeywords[static_cast<std::size_t>(InputMode::CloseLoop)], "close-loop");
    EXPECT_EQ(kInputModeKeywords[static_cast<std::size_t>(InputMode::OpenLoop)], "open-loop");
    EXPECT_EQ(kInputModeKeywords[kUnifiedModeCount - 1], "gray-negative");
    EXPECT_EQ(kInputModeKeywords[static_cast<std::size_t>(InputMode::None)], "none");
}

using Items = std::vector<PlayControl>;
const Items kAll{PlayControl::Queue, PlayControl::Preempt, PlayControl::NoSample};
const Items kLoop{PlayControl::Preempt, PlayControl::NoSample};

// Modes 1 and 3 are the loop modes, with mode 2 between them keeping the full list, so a plain
// range test would not do.
TEST(PlayItemsForMode, LoopModesHaveNoQueue) {
    const std::vector<std::pair<int, Items>> cases{{-1, kAll}, {0, kAll}, {1, kLoop}, {2, kAll},
                                                   {3, kLoop}, {6, kAll}, {14, kAll}, {15, kAll}};
    for (const auto& [mode, items] : cases) {
        const auto got = PlayItemsForMode(mode);
        EXPECT_EQ(Items(got.begin(), got.end()), items) << "mode " << mode;
    }
}

struct SelectionCase {
    int mode;
    // Position in the list shown for the mode, not a PlayControl value; -1 is no selection.
    int play;
    PlayControl control;
};

class PlayControlFromSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(PlayControlFromSelectionTest, FollowsTheListShownForTheMode) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(PlayControlFromSelection(c.mode, c.play), c.control)
        << "mode " << c.mode << ", play " << c.play;
}

// The same index shifts with the list: 0 is Preempt in mode 1 but Queue in mode 0. An index of -1
// or past the end gives Queue even where the list does not offer it, as with play 2 in mode 1,
// whose list has two items.
INSTANTIATE_TEST_SUITE_P(
    Selections, PlayControlFromSelectionTest,
    ::testing::Values(
        SelectionCase{1, 0, PlayControl::Preempt}, SelectionCase{1, 1, PlayControl::NoSample},
        SelectionCase{1, 2, PlayControl::Queue}, SelectionCase{1, -1, PlayControl::Queue},
        SelectionCase{3, 0, PlayControl::Preempt}, SelectionCase{3, 1, PlayControl::NoSample},
        SelectionCase{0, 0, PlayControl::Queue}, SelectionCase{0, 1, PlayControl::Preempt},
        SelectionCase{0, 2, PlayControl::NoSample}, SelectionCase{0, 3, PlayControl::Queue},
        SelectionCase{6, 2, PlayControl::NoSample}, SelectionCase{-1, 1, PlayControl::Preempt},
        SelectionCase{-1, 2, PlayControl::NoSample}, SelectionCase{-1, -1, PlayControl::Queue}));

} // namespace
