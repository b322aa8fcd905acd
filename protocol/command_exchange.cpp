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
    // A refused write is not told apart: the read that follows finds nothing, and a lost
    // line is the caller's to ask.
    WritePort(exchange.request.data(), static_cast<int>(exchange.request.size()),
              modbus ? ReplyShape::MayRepeatRequest : ReplyShape::UnlikeRequest);
    exchange.reply = modbus ? ReadModbusReply(exchange.request) : ReadPlainReply(command.huntTries);
    // A Modbus broadcast (address 0) gets no reply by design.
    EndExchange((modbus && address == 0) || (modbus ? !exchange.reply.empty()
                                                    : IsShortReplyTo(exchange.request,
                                                                     exchange.reply)));
    return exchange;
}
