#include "command_exchange.h"

#include "link/serial_port.h"
#include "modbus_rtu.h"
#include "plain_frame.h"
#include "quiet_line.h"

CommandExchange ExchangeCommand(CommandProtocol protocol, uint8_t address,
                                const DeviceCommand& command, std::string_view segmentText) {
    CommandExchange exchange;
    exchange.request =
        BuildCommandRequest(protocol, address, command.code, command.payload, segmentText);
    if (exchange.request.empty())
        return exchange; // a segment text the command cannot send
    const bool modbus = protocol == CommandProtocol::ModbusRtu;
    if (modbus || command.purgePlain)
        PurgePort();
    const int n = static_cast<int>(exchange.request.size());
    // A Modbus write is answered by its own bytes, and so may be a plain play of one segment:
    // a copy of the request tells nothing until the line's echo is known.
    const bool mayRepeat = modbus || IsShortReplyTo(exchange.request, exchange.request);
    // A line lost on the way is the caller's to ask; nothing more is sent then.
    if (mayRepeat && !PortEchoKnown() && TestPortEcho(exchange.request.data(), n) < 0)
        return exchange;
    // A refused write is not told apart: the read that follows finds nothing, and a lost
    // line is the caller's to ask.
    WritePort(exchange.request.data(), n,
              mayRepeat ? ReplyShape::MayRepeatRequest : ReplyShape::UnlikeRequest);
    exchange.reply = modbus ? ReadModbusReply(exchange.request) : ReadPlainReply(command.huntTries);
    // A Modbus broadcast (address 0) gets no reply by design.
    EndExchange((modbus && address == 0) || (modbus ? !exchange.reply.empty()
                                                    : IsShortReplyTo(exchange.request,
                                                                     exchange.reply)));
    return exchange;
}
