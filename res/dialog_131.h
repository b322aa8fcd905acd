/*
 * Numbers the port dialog's controls; 1073 to 1075 also belong to input 14 in dialog 130.
 */
#pragma once
#include "res/dialog_template.h"

// "连接": the port selection dialog.
inline constexpr int IDD_CONNECT = 131;
inline constexpr int IDC_PORT_LIST = 1073;
inline constexpr int IDC_PORT_OK = 1074;
inline constexpr int IDC_PORT_CANCEL = 1075;

extern const DialogTemplate kDialog131;
