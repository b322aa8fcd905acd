#pragma once
// Every unified setting a settings dialog can write: each rate of the list, each mode and no
// mode (15), each play control, the stop box and the three switches on and off; the device
// IDs vary with them.

#include "protocol/config_block.h"

template <class Visit> void ForEveryUnifiedSetting(Visit visit) {
    int count = 0;
    for (const BaudEntry& baud : kBaudTable) {
        for (int mode = 0; mode <= 15; ++mode) {
            for (const PlayControl play :
                 {PlayControl::Queue, PlayControl::Preempt, PlayControl::NoSample}) {
                for (int flags = 0; flags < 16; ++flags) {
                    UnifiedSettings settings;
                    settings.baudCode = baud.code;
                    settings.deviceId = static_cast<uint8_t>(count++ * 37);
                    settings.inputMode = static_cast<InputMode>(mode);
                    settings.playControl = play;
                    settings.stopOnOpen = (flags & 1) != 0;
                    settings.rs485Flag = (flags & 2) != 0;
                    settings.mp3Flag = (flags & 4) != 0;
                    settings.spareFlag = (flags & 8) != 0;
                    visit(settings);
                }
            }
        }
    }
}
