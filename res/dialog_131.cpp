#include "res/dialog_131.h"

namespace {
constexpr ControlTemplate kControls[] = {
    {IDC_STATIC, ControlKind::Text, "端口:", 25, 24, 30, 11},
    {IDC_PORT_LIST, ControlKind::SortedComboBox, "", 65, 21, 84, 90},
    {IDC_PORT_OK, ControlKind::PushButton, "确定", 32, 60, 49, 18},
    {IDC_PORT_CANCEL, ControlKind::PushButton, "取消", 93, 59, 49, 18},
};
} // namespace

const DialogTemplate kDialog131{IDD_CONNECT, "连接", 187, 94, kControls};
