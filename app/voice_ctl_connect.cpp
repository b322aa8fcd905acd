/*
 * Opens and closes the port and keeps the status text in step with it. A connection goes from the
 * dialog through the remembered names to the rate scan, whose outcome picks the status. A line
 * found lost, by the scan or after a command, ends in ReportLostLine, which resets the status and
 * tells the operator.
 */
#include "app/voice_ctl_dlg.h"

#include "app/connect_dlg.h"
#include "app/remembered.h"
#include "link/com_names.h"
#include "link/network_name.h"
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
    const bool network = IsNetworkPortName(port.toStdString());
    // Remembered before the scan, so a port that fails to connect is still offered next time.
    if (!port.isEmpty())
        RememberPort(port);
    if (network)
        RememberAddress(port);
    ScanResult result{};
    {
        const BusyCursor busy;
        // A network name goes to the scan as it is; a COM name is first turned into its device
        // path.
        result =
            ScanDeviceRate(network ? port.toStdString() : WindowsDevicePath(port.toStdString()));
    }
    // Over raw TCP the rate is the server's, neither scanned nor known here.
    switch (result.outcome) {
    case ScanOutcome::Connected:
        m_strStatus = result.rateSetByServer
                          ? tr("已连接 端口:%1 波特率:由服务器设定").arg(port)
                          : tr("已连接 端口:%1 波特率:%2").arg(port).arg(result.rate);
        break;
    case ScanOutcome::Tried:
        m_strStatus = result.rateSetByServer
                          ? tr("尝试连接状态 端口:%1 波特率:由服务器设定").arg(port)
                          : tr("尝试连接状态 端口:%1 波特率:%2").arg(port).arg(result.rate);
        break;
    case ScanOutcome::PortError:
        m_strStatus = tr("端口错误");
        if (network)
            ReportConnectFailure(port);
        break;
    case ScanOutcome::LineLost:
        ReportLostLine();
        // ReportLostLine has already pushed the disconnected status, so the steps after the switch
        // are skipped.
        return;
    }
    Push();
    NoteEchoingLine();
}

void CVoiceCtlDlg::NoteEchoingLine() {
    const QString note = tr("（线路回显）");
    // The ending is checked because this runs after each command and settings dialog; the note
    // would otherwise pile up.
    if (!g_hPort || !PortLineEchoes() || m_strStatus.endsWith(note))
        return;
    m_strStatus += note;
    // Refreshes the status alone: Push would also overwrite a segment text typed but not yet
    // taken.
    ShowStatus();
}

void CVoiceCtlDlg::OnClosePort() {
    // With no port open there is nothing to close, and the status stays as it was.
    if (!g_hPort)
        return;
    ClosePort();
    SetDisconnected();
}

// Changes only what the window shows; OnClosePort and CloseLostLine close the port before they
// call it. The settings dialogs' PortLost signal is connected here as well.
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

void CVoiceCtlDlg::ReportConnectFailure(const QString& port) {
    const NetworkAddress address = ParseNetworkPortName(port.toStdString()).address;
    // Uses the error of the last open, so it has to run before another port is tried.
    ShowMessage(this, MessageKind::Failure,
                tr("无法连接 %1: %2")
                    .arg(QString::fromStdString(NetworkEndpointText(address)),
                         QString::fromStdString(PortErrorText(LastOpenError()))));
}
