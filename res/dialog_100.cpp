/*
 * Describes the About box as constant data, with positions in dialog units. QT_TRANSLATE_NOOP only
 * marks a text for translation under the context CAboutDlg; the template still holds the source
 * text.
 */
#include "res/dialog_100.h"

#include <QtGlobal>

namespace {
using enum ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_ABOUT_ICON, Text, "", 11, 14, 24, 24},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CAboutDlg", "ORVANTIS 1.0 版"), 44, 12, 130, 10},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CAboutDlg", "ZARQ 语音控制器的控制与设置工具"), 44, 28,
     130, 10},
    {IDC_ABOUT_OK, PushButton, QT_TRANSLATE_NOOP("CAboutDlg", "确定"), 178, 8, 50, 16},
};
} // namespace

const DialogTemplate kDialog100{
    IDD_ABOUTBOX, "CAboutDlg", QT_TRANSLATE_NOOP("CAboutDlg", "关于 ORVANTIS"), 235, 55, kControls};
