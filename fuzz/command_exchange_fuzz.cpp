// One playback or work-control command, in either protocol, against any far side.

#include "fuzz/fuzz_port.h"
#include "protocol/command_exchange.h"
#include "protocol/plain_frame.h"

#include <algorithm>
#include <string_view>

using std::chrono::milliseconds;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const CommandProtocol protocol =
        choice & 0x80 ? CommandProtocol::ModbusRtu : CommandProtocol::Plain;
    const DeviceCommand& command = kDeviceCommands[(choice & 0x7F) % kDeviceCommands.size()];
    const uint8_t address = in.Byte();
    const std::span<const uint8_t> text = in.Take(in.Byte() % 32);
    const std::string_view segmentText(reinterpret_cast<const char*>(text.data()), text.size());
    ScriptedFarSide farSide(in);
    const FuzzPort port(farSide);
    const CommandExchange exchange = ExchangeCommand(protocol, address, command, segmentText);

    Check(exchange.request ==
              BuildCommandRequest(protocol, address, command.code, command.payload, segmentText),
          "the request is the row's");
    // Where the reply may repeat the request, the frame that finds out the line's echo goes
    // first: the request with its last byte changed. On a line lost during it, nothing more.
    const Bytes& request = exchange.request;
    const bool mayRepeat = protocol == CommandProtocol::ModbusRtu || IsShortReplyTo(request, request);
    Bytes echoTest = request;
    if (!echoTest.empty())
        echoTest.back() ^= 0xFF;
    const Bytes& sent = farSide.Written();
    const auto isPrefix = [](std::span<const uint8_t> part, const Bytes& of) {
        return part.size() <= of.size() && std::equal(part.begin(), part.end(), of.begin());
    };
    const bool testThenRequest =
        sent.size() >= echoTest.size() && isPrefix(std::span(sent).first(echoTest.size()), echoTest) &&
        isPrefix(std::span(sent).subspan(echoTest.size()), request);
    Check(mayRepeat ? testThenRequest || isPrefix(sent, echoTest) : isPrefix(sent, request),
          "the request goes out as built, in order");
    // The echo test: its write and 40 ms after its line time, within the write's own bound.
    const auto write = milliseconds(request.size() + 100) + kTransferSlack +
                       (mayRepeat ? milliseconds(request.size() + 100) + kTransferSlack
                                  : milliseconds(0));
    if (protocol == CommandProtocol::ModbusRtu) {
        port.CheckExchange(write + milliseconds(8 + 100) + kTransferSlack);
        Check(exchange.reply.empty() || exchange.reply == exchange.request,
              "a Modbus reply is the echo of its request");
    } else {
        port.CheckExchange(write + command.huntTries * (milliseconds(101 + 1) + kTransferSlack) +
                           milliseconds(105) + kTransferSlack);
        Check(exchange.reply.empty() ||
                  (exchange.reply[0] == kStartByte && exchange.reply.size() <= kShortReplySize),
              "a plain reply starts with F0");
    }
    return 0;
}
