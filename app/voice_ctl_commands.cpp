/*
 * Sends one command to the device and shows both sides of the exchange as hex. Open port and
 * segment text are checked first, so a refused command sends nothing. The state of the line is
 * looked at last, once request and reply are on the window.
 */
#include "app/voice_ctl_dlg.h"

#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/hex_text.h"
#include "ui/busy_cursor.h"
#include "ui/message_box.h"

#include <QComboBox>

void CVoiceCtlDlg::SendDeviceCommand(uint8_t code, CommandPayload payload, int huntTries,
                                     bool purgePlain) {
    if (!g_hPort) {
        ShowMessage(this, MessageKind::Failure, tr("请连接设备"));
        return;
    }
    // Only the commands that read the segment field take; the push at the end then puts
    // the last taken segment text back for all of them.
    if (payload != CommandPayload::NoPayload) {
        Take();
        if (!CommandSegments(payload, m_strSegment.toStdString())) {
            ShowMessage(this, MessageKind::Failure, tr("段号应为1到128之间的整数"));
            return;
        }
    }
    // Index 1 is the second entry of the box, ModBus RTU; any other index means plain.
    const CommandProtocol protocol =
        m_cbProtocol->currentIndex() == 1 ? CommandProtocol::ModbusRtu : CommandProtocol::Plain;
    const DeviceCommand command{
        .code = code, .payload = payload, .huntTries = huntTries, .purgePlain = purgePlain};
    CommandExchange exchange;
    {
        // The block ends the busy cursor before a message about a lost line can appear.
        const BusyCursor busy;
        exchange = ExchangeCommand(protocol, static_cast<uint8_t>(m_nDevAddr), command,
                                   m_strSegment.toStdString());
    }
    m_strSend = QString::fromStdString(HexText(exchange.request));
    m_strReply = QString::fromStdString(HexText(exchange.reply));
    Push();
    NoteEchoingLine();
    // Comes last because it replaces the status, echo note included, with the disconnected one.
    CloseLostLine();
}
