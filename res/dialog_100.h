#pragma once
#include "res/dialog_template.h"

// "关于 ORVANTIS": the About box.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDC_ABOUT_ICON = 1100; // picture of icon 128
inline constexpr int IDC_ABOUT_OK = 1;      // "确定", the Windows IDOK

extern const DialogTemplate kDialog100;
