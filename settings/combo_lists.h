#pragma once
// The lists of the settings dialogs' combo boxes. Only a box's list selection counts: its
// index, or -1 when nothing is selected.

#include "protocol/config_block.h"

#include <cstdint>
#include <optional>

class QComboBox;

// The seven rates in table order, items 15 px high, "9600 BPS" selected.
void FillBaudList(QComboBox* box);

// Code of the selected rate; nothing when no item is selected.
std::optional<uint8_t> SelectedBaudCode(const QComboBox* box);

// The first `count` input-mode texts, the first selected.
void FillModeList(QComboBox* box, int count);

// Selects item `index`, or nothing when the list has no such item (mode 15, say).
void SelectIndexOrNone(QComboBox* box, int index);

// Refills the play-control list a mode selection offers and selects its first item.
void FillPlayList(QComboBox* box, int modeIndex);

// Refills the list a mode selection offers, keeping the play control that was selected
// (Queue when nothing was).
void RefillPlayListKeeping(QComboBox* box, int modeIndex);

// Selects the item that names `play`, or the first item when the list has none.
void SelectPlayControl(QComboBox* box, PlayControl play);
