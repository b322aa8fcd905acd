/*
 * Describes the unified settings dialog as constant data, from which kDialog129 takes its
 * controls. QT_TRANSLATE_NOOP only marks a text for Qt's translation tools and leaves the source
 * string in place, so whoever shows it has to translate it with the same context, CUnifiedSetDlg.
 */
#include "res/dialog_129.h"

#include <QtGlobal>

#include <array>

namespace {

using enum ControlKind;

// The size must change with the rows: one row too many does not compile, but one too few leaves a
// zeroed last entry, a PushButton with id 0 and no text.
constexpr std::array<ControlTemplate, 19> kControls = {{
    {IDC_STATIC, GroupBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "播放控制"), 7, 43, 99, 43},
    {IDC_STATIC, GroupBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "信号输入方式"), 7, 7, 100, 33},
    {IDC_UNIFIED_STOP_ON_OPEN, CheckBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "断开立刻停止"), 20,
     71, 68, 11},
    {IDC_UNIFIED_INPUT_MODE, ComboBox, "", 15, 19, 86, 80},
    {IDC_STATIC, GroupBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "通讯设置"), 108, 7, 117, 79},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "波特率:"), 112, 30, 30, 10},
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "设备ID:"), 112, 60, 29, 10},
    {IDC_UNIFIED_BAUD, ComboBox, "", 144, 27, 76, 110},
    {IDC_UNIFIED_DEV_ID, Edit, "", 144, 58, 31, 13},
    {IDC_STATIC, Text, "(0-110)", 182, 61, 32, 11},
    {IDC_UNIFIED_READ, PushButton, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "读取"), 141, 138, 49, 17},
    {IDC_UNIFIED_WRITE, PushButton, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "设置"), 30, 138, 49, 17},
    {IDC_UNIFIED_PLAY_CTL, ComboBox, "", 15, 54, 85, 65},
    {IDC_STATIC, GroupBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "特殊控制"), 7, 92, 217, 34},
    {IDC_UNIFIED_485, CheckBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "485通讯"), 9, 105, 57, 16},
    {IDC_UNIFIED_MP3, CheckBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "MP3播放"), 67, 106, 57, 16},
    {IDC_UNIFIED_SPARE, CheckBox, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "备用"), 126, 106, 57, 16},
    // The configuration as a file, below "设置" and "读取": out on the left, in on the right.
    {IDC_UNIFIED_SAVE_FILE, PushButton, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "保存到文件…"), 30, 160,
     70, 17},
    {IDC_UNIFIED_LOAD_FILE, PushButton, QT_TRANSLATE_NOOP("CUnifiedSetDlg", "从文件载入…"), 120,
     160, 70, 17},
}};

} // namespace

// The span refers to kControls without copying it. The declaration in the header gives this
// constant external linkage, which a const at namespace scope lacks by default.
const DialogTemplate kDialog129 = {
    IDD_UNIFIED_SET, "CUnifiedSetDlg", QT_TRANSLATE_NOOP("CUnifiedSetDlg", "统一设置"), 244, 191,
    kControls};
