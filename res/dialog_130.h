/*
 * Holds, for each input of the per-channel dialog, the identifiers and places of its controls.
 * dialog_130.cpp makes the template rows from the table, and CChannelSetDlg finds the finished
 * controls by the same entries, so a changed identifier reaches both at once.
 */
#pragma once
// Template 130, "分路设置", and the controls of its sixteen inputs. The identifiers follow
// no pattern, so this one table gives them to the template and to the dialog alike.

#include "res/dialog_template.h"

#include <QtGlobal>

#include <array>

// The top left corner of a control in dialog units; the sizes are in InputRows.
struct DluPoint {
    int x, y;
};

// The table fills these members by position, so their order must match its columns. Two
// identifiers swapped would still compile, but bind the wrong boxes: for input 1 they are mode
// 1071, play 1063 and stop 1022.
struct ChannelInputControls {
    const char* groupText;
    int modeId, playId, stopId;
    DluPoint group, modeLabel, modeBox, playLabel, playBox, stopBox;
};

// kChannelInputs[0] is input 1.
// clang-format off
inline constexpr std::array<ChannelInputControls, 16> kChannelInputs = {{
    // group text, mode, play, stop, group at, mode label, mode box, play label, play box, stop box
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第一路"), 1071, 1063, 1022, {7, 7}, {11, 19}, {66, 17}, {11, 37}, {51, 35}, {107, 35}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第二路"), 1031, 1065, 1023, {7, 54}, {11, 69}, {65, 67}, {11, 84}, {51, 82}, {107, 82}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第三路"), 1033, 1066, 1024, {7, 101}, {11, 114}, {66, 112}, {11, 130}, {51, 128}, {107, 128}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第四路"), 1035, 1067, 1025, {7, 148}, {11, 162}, {66, 160}, {11, 177}, {51, 175}, {107, 175}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第五路"), 1037, 1068, 1026, {7, 194}, {11, 208}, {65, 206}, {11, 224}, {51, 222}, {107, 222}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第六路"), 1039, 1069, 1027, {178, 7}, {182, 19}, {236, 17}, {182, 37}, {222, 35}, {278, 35}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第七路"), 1041, 1070, 1028, {178, 53}, {182, 68}, {236, 66}, {181, 83}, {221, 81}, {277, 81}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第八路"), 1044, 1045, 1043, {178, 101}, {182, 114}, {236, 112}, {181, 130}, {221, 128}, {277, 128}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第九路"), 1047, 1048, 1046, {178, 147}, {182, 161}, {236, 159}, {181, 176}, {221, 174}, {277, 174}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十路"), 1050, 1051, 1049, {178, 193}, {182, 206}, {236, 205}, {182, 224}, {222, 222}, {278, 222}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十一路"), 1053, 1054, 1052, {348, 7}, {352, 20}, {406, 18}, {351, 36}, {391, 34}, {447, 34}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十二路"), 1056, 1057, 1055, {348, 53}, {352, 67}, {406, 65}, {351, 83}, {391, 81}, {447, 81}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十三路"), 1064, 1072, 1062, {348, 101}, {352, 114}, {406, 112}, {351, 130}, {392, 128}, {447, 128}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十四路"), 1074, 1075, 1073, {348, 147}, {352, 161}, {406, 160}, {351, 177}, {392, 176}, {447, 175}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十五路"), 1077, 1078, 1076, {347, 193}, {351, 206}, {405, 204}, {351, 222}, {391, 220}, {447, 220}},
    {QT_TRANSLATE_NOOP("CChannelSetDlg", "第十六路"), 1083, 1084, 1082, {521, 7}, {525, 21}, {579, 19}, {527, 33}, {565, 35}, {621, 35}},
}};
// clang-format on

inline constexpr int IDD_CHANNEL_SET = 130;
// The shared controls must avoid every identifier in the table, as they are looked up by number in
// the same dialog. 1058 to 1061 lie between input 12, which ends at 1057, and input 13, which
// starts at 1062.
inline constexpr int IDC_CHANNEL_BAUD = 1058;
inline constexpr int IDC_CHANNEL_DEV_ID = 1059;
inline constexpr int IDC_CHANNEL_READ = 1060;
inline constexpr int IDC_CHANNEL_WRITE = 1061;
// 1079 to 1081 lie between inputs 15 and 16. Dialog 129 uses the same three numbers for other
// controls, so the constants of the two dialogs must not be mixed.
inline constexpr int IDC_CHANNEL_485 = 1079;
inline constexpr int IDC_CHANNEL_MP3 = 1080;
inline constexpr int IDC_CHANNEL_SPARE = 1081;
// Continues after 1084, the highest identifier in the table.
inline constexpr int IDC_CHANNEL_SAVE_FILE = 1085;
inline constexpr int IDC_CHANNEL_LOAD_FILE = 1086;

extern const DialogTemplate kDialog130;
