#pragma once
// What the settings dialogs' lists show for each input mode and play control: Chinese source
// texts, in the interface's language through Qt's translation.

#include "protocol/config_block.h"

#include <QString>

// The text of mode `mode` (0 to kUnifiedModeCount - 1); empty for any other number.
QString InputModeName(int mode);

// The text of `play`; empty for a value outside the enumerators.
QString PlayControlName(PlayControl play);
