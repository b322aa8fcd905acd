/*
 * Sends one command to the voice unit and words the status note that follows. A press is dropped
 * while another exchange runs, and is refused with a message when no port is open or the segment
 * text is invalid. Otherwise the exchange fills in the request and reply, from which the shown
 * texts and the note are made.
 */
#include "app/voice_ctl_dlg.h"

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/exchange_length.h"
#include "protocol/hex_text.h"
#include "protocol/segment_list.h"
#include "ui/device_exchange.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <string>

namespace {

// Commands that carry one number send only the first of a list.
bool SendsOneNumber(CommandProtocol protocol, CommandPayload payload) {
    return payload == CommandPayload::FirstNumber ||
           (payload == CommandPayload::SegmentList && protocol == CommandProtocol::ModbusRtu);
}

} // namespace

void CVoiceCtlDlg::SendDeviceCommand(uint8_t code, CommandPayload payload, int huntTries,
                                     bool purgePlain) {
    if (DeviceExchangeRunning())
        return;
    if (!g_hPort) {
        ShowMessage(this, MessageKind::Failure, tr("请连接设备：先打开串口"));
        return;
    }
    // Only the commands that read the segment field take it; what the operator typed stays
    // in the field whatever a command does.
    if (payload != CommandPayload::NoPayload) {
        Take();
        if (!CommandSegments(payload, m_strSegment.toStdString())) {
            ShowMessage(this, MessageKind::Failure, tr("段号应为1到128之间的整数，最多123个"));
            return;
        }
    }
    const CommandProtocol protocol =
        m_cbProtocol->currentIndex() == 1 ? CommandProtocol::ModbusRtu : CommandProtocol::Plain;
    const DeviceCommand command{
        .code = code, .payload = payload, .huntTries = huntTries, .purgePlain = purgePlain};
    CommandExchange exchange;
    const auto address = static_cast<uint8_t>(m_nDevAddr);
    const std::string segments = m_strSegment.toStdString();
    // The lambda fills `exchange` by reference, so the result is read only after this call
    // returns.
    RunDeviceExchange(this, ExchangeLengthFor(CommandMayTakeLong(protocol, command)),
                      [&] { exchange = ExchangeCommand(protocol, address, command, segments); });
    m_strSend = QString::fromStdString(HexText(exchange.request));
    m_strReply = QString::fromStdString(HexText(exchange.reply));
    // Set before UpdateStatus, which shows a note in place of the connection text; an empty note
    // brings that text back.
    m_commandNote = CommandNote(protocol, command, !exchange.reply.empty());
    UpdateStatus();
    Push();
    // Comes last: on a lost line it clears the note and reports the loss, while the request and
    // reply stay in view.
    CloseLostLine();
}

QString CVoiceCtlDlg::CommandNote(CommandProtocol protocol, const DeviceCommand& command,
                                  bool replied) const {
    // Tested before the missing reply, which is normal for a broadcast and would otherwise read as
    // a fault.
    if (protocol == CommandProtocol::ModbusRtu && static_cast<uint8_t>(m_nDevAddr) == 0)
        return tr("已发送：地址0为广播，设备不应答");
    if (!replied) {
        // With address 1 in use and 5 written, silence may mean the unit has restarted and now
        // answers at 5.
        if (m_pendingId)
            return tr("无应答：重启后ID已是%1？请重新打开串口").arg(*m_pendingId);
        if (m_linkState == LinkState::Connected && m_addressFromUnit)
            return OpenPortIsNetwork() ? tr("无应答：请检查接线、设备电源和网络")
                                       : tr("无应答：请检查接线和设备电源");
        return tr("无应答：设备ID是%1吗？").arg(static_cast<uint8_t>(m_nDevAddr));
    }
    // Segments 3 and 5 sent over Modbus RTU give a note naming 3.
    if (SendsOneNumber(protocol, command.payload)) {
        const std::optional<Bytes> segments = ParseSegmentList(m_strSegment.toStdString());
        if (segments && segments->size() > 1)
            return tr("只发送了第一个段号 %1").arg(segments->front());
    }
    return {};
}
