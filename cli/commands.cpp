#include "cli/commands.h"

#include "cli/output.h"
#include "link/serial_port.h"
#include "protocol/command_exchange.h"
#include "protocol/device_scan.h"
#include "protocol/hex_text.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "protocol/reply_judgment.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// A Modbus reply is kept only when it is the echo of its request; a plain one is whatever
// the start-byte hunt found, which must still be the short reply to this request.
bool ReplyBelongs(CommandProtocol protocol, const CommandExchange& exchange) {
    if (protocol == CommandProtocol::ModbusRtu)
        return !exchange.reply.empty();
    return IsShortReplyTo(exchange.request, exchange.reply);
}

// True when `reply` holds a frame whose sum or CRC is right: the unit answered at this rate,
// if not to this request (a late reply to another).
bool CameAtTheRightRate(CommandProtocol protocol, const CommandExchange& exchange) {
    const Bytes& reply = exchange.reply;
    if (protocol == CommandProtocol::ModbusRtu) {
        const ModbusReplyFault fault = CheckModbusReply(reply, exchange.request);
        return !reply.empty() && fault != ModbusReplyFault::Short &&
               fault != ModbusReplyFault::BadCrc;
    }
    return reply.size() == kShortReplySize && reply[0] == kStartByte &&
           reply.back() == PlainFrameSum(reply.data(), static_cast<int>(reply.size() - 1));
}

std::string NoReplyMessage(const Invocation& invocation, const ChosenPort& port,
                           CommandProtocol protocol, const CommandExchange& exchange) {
    std::string message = std::string("no valid reply to ") + invocation.command->name;
    if (PortLineLost())
        return message + ": the line was lost (hang-up or I/O error)";
    if (!exchange.reply.empty())
        message += ": " + HexLine(exchange.reply) + " is not the reply to this request";
    else
        message += NetworkNote(port);
    return message + NoReplyAdvice(invocation, true, CameAtTheRightRate(protocol, exchange));
}

// Why bytes that came are no reply to the exchange's request, in the traffic log's words.
std::string ReplyFault(CommandProtocol protocol, const CommandExchange& exchange) {
    const ReplyKind kind =
        protocol == CommandProtocol::ModbusRtu ? ReplyKind::ModbusEcho : ReplyKind::ShortReply;
    // JudgeReply may note nothing about a reply that ReplyBelongs turned down; the general phrase
    // then stands in, because RunDeviceCommand takes an empty fault as no fault.
    const std::string notes = JudgeReply(kind, exchange.request, exchange.reply);
    return notes.empty() ? "not the reply to this request" : notes;
}

} // namespace

std::string NoReplyAdvice(const Invocation& invocation, bool addressed, bool rateRight) {
    std::string advice;
    if (invocation.rate && !rateRight)
        advice = "leave out --rate to scan for the unit's rate";
    if (addressed && invocation.addressGiven)
        advice += std::string(advice.empty() ? "" : "; ") + "check the unit's ID with config read";
    return advice.empty() ? advice : " (" + advice + ")";
}

int RunScan(const Invocation& invocation, const ChosenPort& port) {
    int exitStatus = kExitDone;
    const std::optional<int> rate = ConnectPort(port, invocation.rate, exitStatus);
    if (!rate)
        return exitStatus;
    // A rate that was given is opened without the scan's probe; `scan` asks all the same.
    if (invocation.rate && ProbeDevice() != 1) {
        if (PortLineLost())
            return Fail(kExitNoReply, "the line of " + port.name +
                                          " was lost during the probe (hang-up or I/O error)");
        return Fail(kExitNoDevice, "no device answered the probe on " + port.name + " at " +
                                       std::to_string(*rate) + " bit/s" + NetworkNote(port) +
                                       NoReplyAdvice(invocation, false));
    }
    if (invocation.json)
        PrintJson({{"port", port.name}, {"rate", RateJson(*rate)}});
    else
        std::printf("%s %s\n", port.name.c_str(), RateText(*rate).c_str());
    return kExitDone;
}

CommandResult RunDeviceCommand(const Invocation& invocation, const ChosenPort& port, int rate) {
    const DeviceCommand& command = *invocation.command;
    const CommandProtocol protocol =
        invocation.modbus ? CommandProtocol::ModbusRtu : CommandProtocol::Plain;
    const auto start = std::chrono::steady_clock::now();
    const CommandExchange exchange =
        ExchangeCommand(protocol, invocation.address, command, invocation.segments);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const bool broadcast = protocol == CommandProtocol::ModbusRtu && invocation.address == 0;
    const bool done = broadcast ? !PortLineLost() : ReplyBelongs(protocol, exchange);

    CommandResult result;
    if (!done) {
        result.status = kExitNoReply;
        result.error = NoReplyMessage(invocation, port, protocol, exchange);
    }
    // Bytes that came but are no reply to this request are shown as such, with the reason.
    const bool shown = !exchange.reply.empty();
    const std::string fault = shown && !done ? ReplyFault(protocol, exchange) : std::string();
    result.json = {{"port", port.name},
                   {"rate", RateJson(rate)},
                   {"request", HexLine(exchange.request)},
                   {"reply", shown ? Json(HexLine(exchange.reply)) : Json()}};
    if (shown)
        result.json["reply_valid"] = done;
    if (!fault.empty())
        result.json["reply_fault"] = fault;
    if (broadcast)
        result.json["broadcast"] = true;
    result.json["ms"] = std::round(took.count() * 10) / 10;
    result.lines.push_back("TX " + HexLine(exchange.request));
    if (shown)
        result.lines.push_back("RX " + HexLine(exchange.reply) +
                               (fault.empty() ? "" : " (not a valid reply: " + fault + ")"));
    if (done && broadcast)
        result.lines.push_back("sent to every unit (Modbus broadcast, address 0): no reply "
                               "expected");
    return result;
}
