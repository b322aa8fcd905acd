/*
 * Describes the port dialog as constant data: a labelled list above the confirm and cancel
 * buttons. The list has no entries here, and the texts are marked for translation under
 * CConnectDlg.
 */
#include "res/dialog_131.h"

#include <QtGlobal>

namespace {
using enum ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_STATIC, Text, QT_TRANSLATE_NOOP("CConnectDlg", "端口:"), 25, 24, 30, 11},
    {IDC_PORT_LIST, SortedComboBox, "", 65, 21, 84, 90},
    {IDC_PORT_OK, PushButton, QT_TRANSLATE_NOOP("CConnectDlg", "确定"), 32, 60, 49, 18},
    {IDC_PORT_CANCEL, PushButton, QT_TRANSLATE_NOOP("CConnectDlg", "取消"), 93, 59, 49, 18},
};
} // namespace

const DialogTemplate kDialog131{
    IDD_CONNECT, "CConnectDlg", QT_TRANSLATE_NOOP("CConnectDlg", "连接"), 187, 94, kControls};
