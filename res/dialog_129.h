/*
 * Gives the unified settings dialog and those of its controls that code looks up their
 * identifiers.
 */
#pragma once
#include "res/dialog_template.h"

// "统一设置": one input mode, play control and stop-on-open for all inputs.
inline constexpr int IDD_UNIFIED_SET = 129;
inline constexpr int IDC_UNIFIED_STOP_ON_OPEN = 1072;
inline constexpr int IDC_UNIFIED_INPUT_MODE = 1030;
inline constexpr int IDC_UNIFIED_BAUD = 1024;
inline constexpr int IDC_UNIFIED_DEV_ID = 1025;
inline constexpr int IDC_UNIFIED_READ = 1026;
inline constexpr int IDC_UNIFIED_WRITE = 1027;
// Identifiers are unique only within one dialog: 1064 is the play box here, but the mode box of
// input 13 in dialog 130.
inline constexpr int IDC_UNIFIED_PLAY_CTL = 1064;
inline constexpr int IDC_UNIFIED_485 = 1077;
inline constexpr int IDC_UNIFIED_MP3 = 1078;
inline constexpr int IDC_UNIFIED_SPARE = 1079;
inline constexpr int IDC_UNIFIED_SAVE_FILE = 1080;
inline constexpr int IDC_UNIFIED_LOAD_FILE = 1081;

extern const DialogTemplate kDialog129;
