/*
 * Describes the main window as constant data: a table of controls and a template that points at
 * it. The template's span does not copy the rows; they have static storage, so it stays valid for
 * the whole run. The texts are plain literals, with no translation marks.
 */
#include "res/dialog_102.h"

namespace {
using enum ControlKind;
// Positions count from the window, not from the enclosing group box: the row of buttons at y 135,
// 24 high, ends at 159, inside the box that runs from 121 to 166. Moving a box therefore means
// moving its controls too. The optional eighth value is the accessible name, given here to the
// send field and the protocol box, which have no label beside them.
constexpr ControlTemplate kControls[] = {
    {IDC_OPEN_PORT, PushButton, "打开串口", 17, 8, 74, 36},
    {IDC_CLOSE_PORT, PushButton, "关闭串口", 135, 7, 74, 36},
    {IDC_UNIFIED_SET, PushButton, "统一设置", 253, 7, 74, 36},
    {IDC_CHANNEL_SET, PushButton, "分路设置", 371, 7, 74, 36},
    {IDC_STATIC, GroupBox, "放音控制", 18, 121, 434, 45},
    {IDC_PLAY, PushButton, "放音", 212, 72, 66, 26},
    {IDC_VOLUME_UP, PushButton, "音+", 28, 135, 61, 24},
    {IDC_VOLUME_DOWN, PushButton, "音-", 98, 135, 61, 24},
    {IDC_PREV, PushButton, "上一曲", 168, 135, 61, 24},
    {IDC_NEXT, PushButton, "下一曲", 238, 135, 61, 24},
    {IDC_PAUSE, PushButton, "暂停", 308, 135, 61, 24},
    {IDC_STOP, PushButton, "停止", 378, 135, 61, 24},
    {IDC_STATIC, GroupBox, "内容", 19, 224, 434, 53},
    {IDC_SEND, Edit, "", 94, 236, 237, 15, "发送"},
    {IDC_STATIC, GroupBox, "放音", 17, 64, 434, 37},
    {IDC_STATIC, Text, "段号:", 27, 79, 27, 14},
    {IDC_SEGMENT, Edit, "", 58, 77, 100, 14},
    {IDC_STATIC, Text, "(1-128)", 163, 79, 32, 10},
    {IDC_REPLY, FramedText, "", 94, 256, 237, 16},
    {IDC_PROTOCOL, ComboBox, "", 24, 236, 65, 37, "协议"},
    {IDC_STATIC, Text, "返回:", 49, 258, 26, 10},
    {IDC_STATIC, Text, "连接状态:", 15, 288, 40, 12},
    {IDC_STATUS, Text, "Static", 61, 288, 198, 14},
    {IDC_LOOP_PLAY, PushButton, "循环放音", 293, 72, 66, 26},
    {IDC_STOP_LOOP, PushButton, "停止循环", 374, 72, 66, 26},
    {IDC_STATIC, GroupBox, "工作控制", 18, 173, 433, 40},
    {IDC_485_ON, PushButton, "485通讯开", 27, 183, 61, 24},
    {IDC_485_OFF, PushButton, "485通讯关", 98, 183, 61, 24},
    {IDC_MP3_ON, PushButton, "MP3打开", 169, 183, 61, 24},
    {IDC_MP3_OFF, PushButton, "MP3关闭", 239, 183, 61, 24},
    {IDC_SPARE1, PushButton, "备用1", 309, 183, 61, 24},
    {IDC_SPARE2, PushButton, "备用2", 380, 183, 61, 24},
};
} // namespace

// The kind must be named, since the default is Dialog.
const DialogTemplate kDialog102{.id = IDD_VOICECTL,
                                .caption = "Talvenco-录音软件-ZARQ",
                                .cx = 466,
                                .cy = 309,
                                .controls = kControls,
                                .kind = WindowKind::ApplicationWindow};
