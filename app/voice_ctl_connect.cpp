#include "app/voice_ctl_dlg.h"

#include "app/connect_dlg.h"
#include "app/remembered.h"
#include "link/com_names.h"
#include "link/network_name.h"
#include "link/serial_port.h"
#include "protocol/config_exchange.h"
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
    if (!port.isEmpty())
        RememberPort(port);
    if (network)
        RememberAddress(port);
    ScanResult result{};
    {
        const BusyCursor busy;
        result =
            ScanDeviceRate(network ? port.toStdString() : WindowsDevicePath(port.toStdString()));
    }
    m_portName = port;
    m_portRate = result.rate;
    m_rateSetByServer = result.rateSetByServer;
    m_commandNote.clear();
    m_pendingId.reset();
    m_pendingRate.reset();
    m_addressFromUnit = false;
    switch (result.outcome) {
    case ScanOutcome::Connected:
        m_linkState = LinkState::Connected;
        ReadUnitAddress();
        if (!g_hPort)
            return;
        break;
    case ScanOutcome::Tried:
        m_linkState = LinkState::Tried;
        break;
    case ScanOutcome::PortError:
        m_linkState = LinkState::PortError;
        UpdateStatus();
        Push();
        if (network)
            ReportConnectFailure(port);
        return;
    case ScanOutcome::LineLost:
        ReportLostLine();
        return;
    }
    UpdateStatus();
    Push();
    if (result.ratesRefused)
        ReportRatesRefused(port);
}

void CVoiceCtlDlg::ReportRatesRefused(const QString& port) {
    const NetworkAddress address = ParseNetworkPortName(port.toStdString()).address;
    ShowMessage(this, MessageKind::Failure,
                tr("服务器 %1 不能设置波特率（不支持RFC 2217）：请使用 tcp:// 并在服务器上设置波特率")
                    .arg(QString::fromStdString(NetworkEndpointText(address))));
}

void CVoiceCtlDlg::ReadUnitAddress() {
    // The probe goes to address 0; the unit's own ID is in its configuration, read at
    // address 0 as the settings dialogs do.
    ConfigBlock block;
    bool read = false;
    {
        const BusyCursor busy;
        read = ReadConfig(block);
    }
    if (PortLineLost()) {
        CloseLostLine();
        return;
    }
    if (read)
        OnUnitRead(block);
}

void CVoiceCtlDlg::OnUnitRead(const ConfigBlock& block) {
    const uint8_t stored = block.bytes[kDeviceId];
    // A written ID is stored at once but answered at only after the power cycle.
    if (m_pendingId == stored && m_addressFromUnit)
        return;
    m_pendingId.reset();
    m_nDevAddr = stored;
    m_addressFromUnit = true;
    UpdateStatus();
    update();
}

void CVoiceCtlDlg::OnUnitWritten(const ConfigBlock& block) {
    const uint8_t id = block.bytes[kDeviceId];
    if (id != m_nDevAddr)
        m_pendingId = id;
    else
        m_pendingId.reset();
    const std::optional<int> rate = RateFromBaudCode(block.bytes[kBaudCode]);
    // A port opened other than by the scan has no rate known here.
    if (!m_rateSetByServer && m_portRate > 0 && rate && *rate != m_portRate)
        m_pendingRate = rate;
    else
        m_pendingRate.reset();
    UpdateStatus();
    update();
}

void CVoiceCtlDlg::UpdateStatus() {
    QString connection;
    switch (m_linkState) {
    case LinkState::NotConnected:
        connection = tr("未连接");
        break;
    case LinkState::PortError:
        connection = tr("端口错误");
        break;
    case LinkState::Tried:
        // Over raw TCP the rate is the server's, neither scanned nor known here.
        connection =
            m_rateSetByServer
                ? tr("未找到设备 端口:%1 波特率由服务器设定").arg(m_portName)
                : tr("未找到设备 端口:%1 已试7种波特率 停在%2").arg(m_portName).arg(m_portRate);
        break;
    case LinkState::Connected:
        connection = m_rateSetByServer
                         ? tr("已连接 端口:%1 波特率:由服务器设定").arg(m_portName)
                         : tr("已连接 端口:%1 波特率:%2").arg(m_portName).arg(m_portRate);
        connection +=
            m_addressFromUnit ? tr(" 地址:%1").arg(m_nDevAddr) : tr(" 地址:%1？").arg(m_nDevAddr);
        break;
    }
    if (g_hPort && PortLineEchoes())
        connection += tr("（回显）");
    m_connectionText = connection;
    m_strStatus = m_commandNote.isEmpty() ? connection : m_commandNote;
    ShowStatus();
}

void CVoiceCtlDlg::OnClosePort() {
    // With no port open there is nothing to close, and the status stays as it was.
    if (!g_hPort)
        return;
    ClosePort();
    SetDisconnected();
}

void CVoiceCtlDlg::SetDisconnected() {
    m_linkState = LinkState::NotConnected;
    m_commandNote.clear();
    m_pendingId.reset();
    m_pendingRate.reset();
    UpdateStatus();
    Push();
    update();
}

void CVoiceCtlDlg::CloseLostLine() {
    if (!PortLineLost())
        return;
    ClosePort();
    ReportLostLine();
}

void CVoiceCtlDlg::ReportLostLine() {
    SetDisconnected();
    ShowMessage(this, MessageKind::Failure, tr("串口已断开：请检查连接线，然后重新打开串口"));
}

void CVoiceCtlDlg::ReportConnectFailure(const QString& port) {
    const NetworkAddress address = ParseNetworkPortName(port.toStdString()).address;
    ShowMessage(this, MessageKind::Failure,
                tr("无法连接 %1: %2")
                    .arg(QString::fromStdString(NetworkEndpointText(address)),
                         QString::fromStdString(PortErrorText(LastOpenError()))));
}
