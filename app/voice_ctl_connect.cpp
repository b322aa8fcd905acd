#include "app/voice_ctl_dlg.h"

#include "app/connect_dlg.h"
#include "app/remembered.h"
#include "link/com_names.h"
#include "link/serial_port.h"
#include "protocol/device_scan.h"
#include "ui/busy_cursor.h"
#include "ui/message_box.h"

#include <string>

void CVoiceCtlDlg::OnOpenPort() {
    CConnectDlg dialog(this);
    if (dialog.DoModal() != 1)
        return;
    const QString port = dialog.m_strPort;
    if (!port.isEmpty())
        RememberPort(port);
    ScanResult result{};
    {
        const BusyCursor busy;
        result = ScanDeviceRate(WindowsDevicePath(port.toStdString()));
    }
    switch (result.outcome) {
    case ScanOutcome::Connected:
        m_strStatus = tr("已连接 端口:%1 波特率:%2").arg(port).arg(result.rate);
        break;
    case ScanOutcome::Tried:
        m_strStatus = tr("尝试连接状态 端口:%1 波特率:%2").arg(port).arg(result.rate);
        break;
    case ScanOutcome::PortError:
        m_strStatus = tr("端口错误");
        break;
    case ScanOutcome::LineLost:
        ReportLostLine();
        return;
    }
    Push();
}

void CVoiceCtlDlg::OnClosePort() {
    // With no port open there is nothing to close, and the status stays as it was.
    if (!g_hPort)
        return;
    ClosePort();
    SetDisconnected();
}

void CVoiceCtlDlg::SetDisconnected() {
    m_strStatus = tr("未连接");
    Push();
}

void CVoiceCtlDlg::CloseLostLine() {
    if (!PortLineLost())
        return;
    ClosePort();
    ReportLostLine();
}

void CVoiceCtlDlg::ReportLostLine() {
    SetDisconnected();
    ShowMessage(this, MessageKind::Failure, tr("串口已断开"));
}
