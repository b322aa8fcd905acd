#pragma once
// The lists of the settings dialogs' combo boxes. Only a box's list selection counts: its
// index, or -1 when nothing is selected. A value read from the unit that a list does not
// hold is shown as an item of its own after the list's items ("模式 7（未知）"), so that it
// is written back as it was read until the operator chooses another.

#include "protocol/config_block.h"

#include <cstdint>
#include <optional>

class QComboBox;

// The seven rates in table order, items 15 px high, "9600 BPS" selected.
void FillBaudList(QComboBox* box);

// Selects the rate of `code`, or an item of its own for a code outside the table.
void ShowBaudCode(QComboBox* box, uint8_t code);

// Code of the selected rate; nothing when no item is selected.
std::optional<uint8_t> SelectedBaudCode(const QComboBox* box);

// The first `count` input-mode texts, the first selected.
void FillModeList(QComboBox* box, int count);

// Selects mode `mode` of the first `listed` items, or an item of its own for another mode.
void ShowMode(QComboBox* box, int mode, int listed);

// The mode number of the selection: 15 when nothing is selected.
int SelectedMode(const QComboBox* box);

// Refills the play-control list a mode offers and selects its first item.
void FillPlayList(QComboBox* box, int mode);

// Selects the item for the play-control bits read (StoredPlayBits), or an item of its own
// when the list has none: Queue in a loop mode, both bits.
void ShowPlayBits(QComboBox* box, uint8_t bits);

// What the selection of a play list for `mode` writes: the play control, and whether the
// bits read are to be kept instead (both bits set, which no play control stands for).
struct PlayChoice {
    PlayControl play;
    bool keepBitsRead;
};
PlayChoice SelectedPlay(const QComboBox* box, int mode);
