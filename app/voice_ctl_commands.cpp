#include "app/voice_ctl_dlg.h"

#include "link/serial_port.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "ui/busy_cursor.h"
#include "ui/message_box.h"

#include <QComboBox>

void CVoiceCtlDlg::SendDeviceCommand(uint8_t code, CommandPayload payload, int huntTries,
                                     bool purgePlain) {
    if (!g_hPort) {
        ShowMessage(this, QStringLiteral("请连接设备"));
        return;
    }
    // Only the commands that read the segment field take; the push at the end then puts
    // the last taken segment text back for all of them.
    if (payload != CommandPayload::NoPayload)
        Take();
    const CommandProtocol protocol =
        m_cbProtocol->currentIndex() == 1 ? CommandProtocol::ModbusRtu : CommandProtocol::Plain;
    const Bytes request = BuildCommandRequest(protocol, static_cast<uint8_t>(m_nDevAddr), code,
                                              payload, m_strSegment.toStdString());
    m_strSend = QString::fromStdString(HexText(request));
    m_strReply.clear();

    const BusyCursor busy;
    if (protocol == CommandProtocol::ModbusRtu || purgePlain)
        PurgePort();
    // A refused write is not told apart: the read that follows just finds nothing.
    WritePort(request.data(), static_cast<int>(request.size()));
    const Bytes reply =
        protocol == CommandProtocol::ModbusRtu ? ReadModbusReply() : ReadPlainReply(huntTries);
    m_strReply = QString::fromStdString(HexText(reply));
    Push();
}
