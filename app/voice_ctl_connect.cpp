#include "app/voice_ctl_dlg.h"

#include "app/connect_dlg.h"
#include "app/port_watch_notifier.h"
#include "app/remembered.h"
#include "link/com_names.h"
#include "link/network_name.h"
#include "link/serial_port.h"
#include "protocol/config_exchange.h"
#include "protocol/device_scan.h"
#include "protocol/exchange_length.h"
#include "res/dialog_102.h"
#include "ui/device_exchange.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <string>

namespace {

constexpr int kReconnectGap = 4; // pixels between the status text and "重新连接"

} // namespace

void CVoiceCtlDlg::OnOpenPort() {
    if (DeviceExchangeRunning())
        return;
    CConnectDlg dialog(this);
    if (dialog.DoModal() != 1)
        return;
    ConnectPort(dialog.m_strPort);
}

void CVoiceCtlDlg::OnReconnect() {
    if (DeviceExchangeRunning())
        return;
    // A copy: the connection forgets where the adapter came back.
    if (const QString port = m_backPort; !port.isEmpty())
        ConnectPort(port);
}

void CVoiceCtlDlg::ConnectPort(const QString& port) {
    const bool network = IsNetworkPortName(port.toStdString());
    if (!port.isEmpty())
        RememberPort(port);
    if (network)
        RememberAddress(port);
    // Whatever comes of it, this is the connection now: a lost one is no longer waited for.
    m_lostAdapter.clear();
    ShowAdapterBack({});
    m_portAdapter = network ? QString() : QString::fromStdString(PortAdapter(port.toStdString()));
    ScanResult result{};
    const std::string path = network ? port.toStdString() : WindowsDevicePath(port.toStdString());
    RunDeviceExchange(this, ExchangeLength::MayBeLong, [&] { result = ScanDeviceRate(path); });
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
    // Over a network, a server that sets no rates is the likelier cause of finding nothing.
    if (result.ratesRefused)
        ReportRatesRefused(port);
    else if (network && result.outcome == ScanOutcome::Tried)
        ShowMessage(this, MessageKind::Failure,
                    tr("在 %1 未找到设备：请检查接线和设备电源；经网络连接时，丢包或延迟也可能是原因")
                        .arg(port));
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
    RunDeviceExchange(this, ExchangeLengthFor(OpenPortIsNetwork()),
                      [&] { read = ReadConfig(block); });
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
        // The adapter of a lost line plugged in again, maybe under another name.
        if (m_backPort.isEmpty())
            connection = tr("未连接");
        else if (m_backPort == m_portName)
            connection = tr("%1 已重新接入").arg(m_backPort);
        else
            connection = tr("%1 已重新接入（原 %2）").arg(m_backPort, m_portName);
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
    if (DeviceExchangeRunning())
        return;
    // With no port open there is nothing to close, and the status stays as it was.
    if (!g_hPort)
        return;
    // A network port's close waits for the server to acknowledge the purge.
    RunDeviceExchange(this, ExchangeLengthFor(OpenPortIsNetwork()), [] { ClosePort(); });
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
    WaitForLostAdapter();
    ShowMessage(this, MessageKind::Failure, tr("串口已断开：请检查连接线，然后重新打开串口"));
}

void CVoiceCtlDlg::WaitForLostAdapter() {
    m_lostAdapter = m_portAdapter;
    if (m_lostAdapter.isEmpty())
        return;
    // Back already (plugged in again before the loss was seen)?
    m_portWatch->CheckNow();
    if (const PresentPort* back = m_portWatch->FindAdapter(m_lostAdapter))
        ShowAdapterBack(QString::fromStdString(back->name));
}

void CVoiceCtlDlg::OnPortAppeared(const QString& name, const QString& adapter) {
    // During a commissioning run the port is the run's, and so are its adapters. While an
    // exchange runs, the port is the exchange's alone, and a port is open or being opened, so
    // no lost adapter is waited for.
    if (!m_commissioning.isNull() || DeviceExchangeRunning())
        return;
    if (!g_hPort && !m_lostAdapter.isEmpty() && adapter == m_lostAdapter)
        ShowAdapterBack(name);
}

void CVoiceCtlDlg::OnPortGone(const QString& name) {
    // An exchange running meanwhile finds a pulled adapter itself, and no reconnection is
    // offered while one runs.
    if (!m_commissioning.isNull() || DeviceExchangeRunning())
        return;
    if (name == m_backPort)
        ShowAdapterBack({});
    // The open port's adapter pulled: told now, not at the next command. A dialog in front
    // finds it by its own exchanges.
    const QWidget* modal = QApplication::activeModalWidget();
    if (g_hPort && name == m_portName && (modal == nullptr || modal == this) && CheckPortLine())
        CloseLostLine();
}

void CVoiceCtlDlg::ShowAdapterBack(const QString& name) {
    if (name == m_backPort)
        return;
    m_backPort = name;
    QLabel* status = Text(IDC_STATUS);
    QRect field = m_statusField;
    if (!name.isEmpty()) {
        // At the field's end, as high as the field; the text keeps the rest.
        const int width = m_btnReconnect->sizeHint().width();
        m_btnReconnect->setGeometry(field.right() + 1 - width, field.top(), width, field.height());
        field.setRight(field.right() - width - kReconnectGap);
    }
    status->setGeometry(field);
    m_btnReconnect->setVisible(!name.isEmpty());
    UpdateStatus();
}

void CVoiceCtlDlg::ReportConnectFailure(const QString& port) {
    const NetworkAddress address = ParseNetworkPortName(port.toStdString()).address;
    // Uses the error of the last open, so it has to run before another port is tried.
    ShowMessage(this, MessageKind::Failure,
                tr("无法连接 %1: %2")
                    .arg(QString::fromStdString(NetworkEndpointText(address)),
                         QString::fromStdString(PortErrorText(LastOpenError()))));
}
