/*
 * Numbers the main window's controls and declares its template. The numbers are distinct within
 * this window but not across dialogs: 1024 is IDC_SPARE2 here and IDC_UNIFIED_BAUD in dialog 129,
 * so a control must be looked up within its own window.
 */
#pragma once
#include "res/dialog_template.h"

// "Talvenco-录音软件-ZARQ": the main window.
inline constexpr int IDD_VOICECTL = 102;
inline constexpr int IDC_OPEN_PORT = 1000;
inline constexpr int IDC_CLOSE_PORT = 1001;
inline constexpr int IDC_UNIFIED_SET = 1003;
inline constexpr int IDC_CHANNEL_SET = 1004;
inline constexpr int IDC_PLAY = 1006;
inline constexpr int IDC_VOLUME_UP = 1007;
inline constexpr int IDC_VOLUME_DOWN = 1008;
inline constexpr int IDC_PREV = 1009;
inline constexpr int IDC_NEXT = 1010;
inline constexpr int IDC_PAUSE = 1011;
inline constexpr int IDC_STOP = 1012;
inline constexpr int IDC_SEND = 1013;
inline constexpr int IDC_LOOP_PLAY = 1014;
inline constexpr int IDC_SEGMENT = 1015;
inline constexpr int IDC_PROTOCOL = 1016;
inline constexpr int IDC_REPLY = 1017;
inline constexpr int IDC_STOP_LOOP = 1018;
inline constexpr int IDC_485_ON = 1019;
inline constexpr int IDC_485_OFF = 1020;
inline constexpr int IDC_MP3_ON = 1021;
inline constexpr int IDC_MP3_OFF = 1022;
inline constexpr int IDC_SPARE1 = 1023;
inline constexpr int IDC_SPARE2 = 1024;
// Stands apart from the run above, and is also the stop box of input 15 in dialog 130.
inline constexpr int IDC_STATUS = 1076;

extern const DialogTemplate kDialog102;
