#include "app/voice_ctl_dlg.h"

#include "app/connect_dlg.h"
#include "link/serial_port.h"
#include "protocol/plain_frame.h"
#include "ui/busy_cursor.h"

#include <array>
#include <string>

namespace {

// The device's rate is found by trying these in order; silence everywhere falls back to
// the first, so commands can still be tried.
constexpr std::array kScanRates{9600, 4800, 14400, 19200, 38400, 57600, 115200};
constexpr int kFallbackRate = 9600;

} // namespace

void CVoiceCtlDlg::OnOpenPort() {
    CConnectDlg dialog(this);
    if (dialog.DoModal() != 1)
        return;
    const QString port = dialog.m_strPort;
    const std::string path = "\\\\.\\" + port.toStdString();

    const BusyCursor busy;
    for (const int rate : kScanRates) {
        if (OpenPort(path.c_str(), rate) != 1)
            continue;
        if (ProbeDevice() == 1) {
            m_strStatus = QStringLiteral("已连接 端口:%1 波特率:%2").arg(port).arg(rate);
            Push();
            return;
        }
        ClosePort();
    }
    if (OpenPort(path.c_str(), kFallbackRate) == 1)
        m_strStatus = QStringLiteral("尝试连接状态 端口:%1 波特率:%2").arg(port).arg(kFallbackRate);
    else
        m_strStatus = QStringLiteral("端口错误");
    Push();
}

int CVoiceCtlDlg::ProbeDevice() {
    // No purge first: the open has just purged the port.
    WritePort(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()));
    return ReceiveProbeReply() ? 1 : 0;
}

void CVoiceCtlDlg::OnClosePort() {
    ClosePort();
}
