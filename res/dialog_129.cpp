#include "res/dialog_129.h"

#include <array>

namespace {

constexpr std::array<ControlTemplate, 17> kControls = {{
    {IDC_STATIC, ControlKind::GroupBox, "播放控制", 7, 43, 99, 43},
    {IDC_STATIC, ControlKind::GroupBox, "信号输入方式", 7, 7, 100, 33},
    {IDC_UNIFIED_STOP_ON_OPEN, ControlKind::CheckBox, "断开立刻停止", 20, 71, 68, 11},
    {IDC_UNIFIED_INPUT_MODE, ControlKind::ComboBox, "", 15, 19, 86, 80},
    {IDC_STATIC, ControlKind::GroupBox, "通讯设置", 108, 7, 117, 79},
    {IDC_STATIC, ControlKind::Text, "波特率:", 112, 30, 30, 10},
    {IDC_STATIC, ControlKind::Text, "设备ID:", 112, 60, 29, 10},
    {IDC_UNIFIED_BAUD, ControlKind::ComboBox, "", 144, 27, 76, 110},
    {IDC_UNIFIED_DEV_ID, ControlKind::Edit, "", 144, 58, 31, 13},
    {IDC_STATIC, ControlKind::Text, "(0-110)", 182, 61, 32, 11},
    {IDC_UNIFIED_READ, ControlKind::PushButton, "读取", 141, 138, 49, 17},
    {IDC_UNIFIED_WRITE, ControlKind::PushButton, "设置", 30, 138, 49, 17},
    {IDC_UNIFIED_PLAY_CTL, ControlKind::ComboBox, "", 15, 54, 85, 65},
    {IDC_STATIC, ControlKind::GroupBox, "特殊控制", 7, 92, 217, 34},
    {IDC_UNIFIED_485, ControlKind::CheckBox, "485通讯", 9, 105, 57, 16},
    {IDC_UNIFIED_MP3, ControlKind::CheckBox, "MP3播放", 67, 106, 57, 16},
    {IDC_UNIFIED_SPARE, ControlKind::CheckBox, "备用", 126, 106, 57, 16},
}};

} // namespace

const DialogTemplate kDialog129 = {IDD_UNIFIED_SET, "统一设置", 244, 169, kControls};
