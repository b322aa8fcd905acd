#include "res/dialog_100.h"

#include <QtGlobal>

namespace {
using enum ControlKind;
// Below the name and the purpose, the notice the GNU General Public License asks of an
// interactive program: the copyright, no warranty, the licence and where the source is.
constexpr ControlTemplate kControls[] = {
    {IDC_ABOUT_ICON, Text, "", 11, 10, 24, 24},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CAboutDlg", "ORVANTIS 1.0 版"), 44, 5, 130, 10},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CAboutDlg", "ZARQ 语音控制器的控制与设置工具"), 44, 15,
     130, 10},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CAboutDlg", "版权所有 (C) 2026 ORVANTIS 开发者"), 44, 26,
     184, 9},
    {IDC_STATIC, Text,
     QT_TRANSLATE_NOOP("CAboutDlg", "无任何担保；可依 GPL-3.0-or-later 自由再分发"), 44, 35,
     184, 9},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CAboutDlg", "源代码：https://orvantis.org"), 44, 44, 184,
     9},
    {IDC_ABOUT_OK, PushButton, QT_TRANSLATE_NOOP("CAboutDlg", "确定"), 178, 8, 50, 16},
};
} // namespace

const DialogTemplate kDialog100{
    IDD_ABOUTBOX, "CAboutDlg", QT_TRANSLATE_NOOP("CAboutDlg", "关于 ORVANTIS"), 235, 55, kControls};
