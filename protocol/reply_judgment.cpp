/*
 * Turns requests and replies into the notes of the traffic log. JudgeReply picks one judge by
 * reply kind; the short-reply judge can gather several faults, while the configuration and Modbus
 * judges name the one fault their frame check reports. A sound configuration read goes on to
 * DescribeConfigBlock, which DescribeRequest also uses for a configuration write, so both
 * directions are worded alike. AddNote puts the separators between gathered notes, and an empty
 * result means there is nothing to say.
 */
#include "reply_judgment.h"

#include "commands.h"
#include "config_exchange.h"
#include "hex_text.h"
#include "modbus_rtu.h"
#include "plain_frame.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::size_t kAddressOffset = 1;
constexpr std::size_t kCommandOffset = 3;
// Header, block and the closing sum byte.
constexpr std::size_t kWriteConfigRequestSize = kPlainHeaderSize + kConfigBlockSize + 1;

std::string ShortNote(std::size_t got, std::size_t wanted) {
    return "short: " + std::to_string(got) + " of " + std::to_string(wanted) + " bytes";
}

// The hunt takes the bytes from the start byte on and tests nothing; the log does.
std::string JudgeShortReply(const Bytes& request, const Bytes& reply) {
    // Searching for the start byte lets bytes before it be counted instead of spoiling the
    // offsets. For 00 F0 01 the start is at 1, giving "1 stray byte before it".
    const auto start = std::ranges::find(reply, kStartByte);
    if (start == reply.end())
        return "no start byte";
    std::string notes;
    if (const auto strays = static_cast<std::size_t>(start - reply.begin()); strays > 0)
        AddNote(notes, std::to_string(strays) + (strays == 1 ? " stray byte" : " stray bytes") +
                           " before it");
    // From here offsets count from the start byte, as they do in the request. The span borrows
    // from `reply` and copies nothing.
    const std::span frame(start, reply.end());
    // The sum is tested only when its byte arrived; bytes after the sixth are not looked at.
    if (frame.size() < kShortReplySize)
        AddNote(notes, ShortNote(frame.size(), kShortReplySize));
    else if (frame[kShortReplySize - 1] !=
             PlainFrameSum(frame.data(), static_cast<int>(kShortReplySize - 1)))
        AddNote(notes, "sum wrong");
    // Address and command are compared whenever they arrived, so a truncated frame can still show
    // that it answers another request.
    if (frame.size() > kAddressOffset && request.size() > kAddressOffset &&
        frame[kAddressOffset] != request[kAddressOffset])
        AddNote(notes, "address " + HexByte(frame[kAddressOffset]) + " is not the request's " +
                           HexByte(request[kAddressOffset]));
    if (frame.size() > kCommandOffset && request.size() > kCommandOffset &&
        frame[kCommandOffset] != request[kCommandOffset])
        AddNote(notes, "command " + HexByte(frame[kCommandOffset]) + " is not the request's " +
                           HexByte(request[kCommandOffset]));
    return notes;
}

std::string JudgeProbeReply(const Bytes& reply) {
    if (std::ranges::equal(reply, kProbeReply))
        return {};
    std::string notes;
    if (reply.size() < kProbeReply.size())
        AddNote(notes, ShortNote(reply.size(), kProbeReply.size()));
    // Added after any length note: four bytes give "short: 4 of 6 bytes, not the identification
    // reply".
    AddNote(notes, "not the identification reply");
    return notes;
}

std::string JudgeConfigReply(const Bytes& request, const Bytes& reply) {
    // Without a command byte in the request there is no telling which reply size to expect.
    if (request.size() <= kCommandOffset)
        return {};
    const uint8_t command = request[kCommandOffset];
    // Every command other than the read is measured against the write reply's size.
    const std::size_t size =
        command == CMD_READ_CONFIG ? kReadConfigReplySize : kWriteConfigReplySize;
    switch (CheckWholeFrame(reply, size, command)) {
    case FrameFault::Short:
        return ShortNote(reply.size(), size);
    case FrameFault::Header:
        return "header is not F0 xx " + HexByte(static_cast<uint8_t>(size)) + " " +
               HexByte(command);
    case FrameFault::Sum:
        return "sum wrong";
    case FrameFault::None:
        break;
    }
    // Taken all the same, but the requests went to address 0.
    std::string notes;
    // FrameFault::None implies at least five bytes, so the address can be read without another
    // length test.
    if (reply[kAddressOffset] != 0)
        notes = "address " + HexByte(reply[kAddressOffset]);
    if (command == CMD_READ_CONFIG) {
        ConfigBlock block;
        std::copy_n(reply.begin() + kPlainHeaderSize, kConfigBlockSize, block.bytes.begin());
        AddNote(notes, DescribeConfigBlock(block));
    }
    return notes;
}

std::string ExceptionText(uint8_t code) {
    constexpr std::array<std::string_view, 5> kNames{"", " illegal function",
                                                     " illegal data address", " illegal data value",
                                                     " server device failure"};
    // Code 02 gives "exception 02 illegal data address"; 00 and codes above 04 show the number
    // alone.
    return "exception " + HexByte(code) + std::string(code < kNames.size() ? kNames[code] : "");
}

std::string JudgeModbusReply(const Bytes& request, const Bytes& reply) {
    switch (CheckModbusReply(reply, request)) {
    case ModbusReplyFault::Exception:
        return ExceptionText(reply[2]);
    case ModbusReplyFault::Short:
        return ShortNote(reply.size(), kModbusFrameSize);
    case ModbusReplyFault::BadCrc:
        return "bad CRC";
    case ModbusReplyFault::EchoMismatch:
        return "echo does not match";
    case ModbusReplyFault::None:
        break;
    }
    return {};
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

std::string ModeText(InputMode mode) {
    const auto number = static_cast<std::size_t>(mode);
    // The mask keeps the table index within 0 to 15, while the number is printed unmasked.
    return "mode " + std::to_string(number) + " " + std::string(kInputModeKeywords[number & 0x0F]);
}

// The inputs (1..16) for which `has` holds, as "1 5 16", or "none".
template <class Has> std::string InputList(Has has) {
    std::string list;
    // Counts from 1 for the reader of the log, whereas `has` takes the array index, hence the
    // minus 1.
    for (int input = 1; input <= kInputCount; ++input)
        if (has(input - 1))
            list += (list.empty() ? "" : " ") + std::to_string(input);
    return list.empty() ? "none" : list;
}

std::string DescribeChannels(const ChannelSettings& settings) {
    std::string modes;
    for (int index = 0; index < kInputCount; ++index) {
        // Blanks fall before indexes 4, 8 and 12, making groups of four digits.
        if (index > 0 && index % 4 == 0)
            modes += ' ';
        modes += "0123456789ABCDEF"[static_cast<unsigned>(settings.inputs[index].mode) & 0x0Fu];
    }
    const auto play = [&](PlayControl control) {
        return InputList([&](int i) { return settings.inputs[i].playControl == control; });
    };
    return "per channel: modes " + modes + ", preempt " + play(PlayControl::Preempt) +
           ", no sample " + play(PlayControl::NoSample) + ", stop on open " +
           InputList([&](int i) { return settings.inputs[i].stopOnOpen; });
}

std::string DescribeUnified(const UnifiedSettings& settings) {
    return "unified: " + ModeText(settings.inputMode) + ", " +
           std::string(PlayControlKeyword(settings.playControl)) + ", stop on open " +
           OnOff(settings.stopOnOpen);
}

} // namespace

void AddNote(std::string& notes, std::string_view note) {
    if (note.empty())
        return;
    // The separator goes in only once a note is already there, so the first note gets none in
    // front.
    if (!notes.empty())
        notes += ", ";
    notes += note;
}

std::string JudgeReply(ReplyKind kind, const Bytes& request, const Bytes& reply) {
    switch (kind) {
    case ReplyKind::ShortReply:
        return JudgeShortReply(request, reply);
    case ReplyKind::Probe:
        return JudgeProbeReply(reply);
    case ReplyKind::Configuration:
        return JudgeConfigReply(request, reply);
    case ReplyKind::ModbusEcho:
        return JudgeModbusReply(request, reply);
    }
    return {};
}

std::string DescribeRequest(const Bytes& request) {
    // The exact size is asked for first because CheckWholeFrame ignores bytes beyond the given
    // size.
    if (request.size() != kWriteConfigRequestSize ||
        CheckWholeFrame(request, kWriteConfigRequestSize, CMD_WRITE_CONFIG) != FrameFault::None)
        return {};
    ConfigBlock block;
    std::copy_n(request.begin() + kPlainHeaderSize, kConfigBlockSize, block.bytes.begin());
    return DescribeConfigBlock(block);
}

std::string DescribeConfigBlock(const ConfigBlock& block) {
    // A wrong block sum is only noted; the fields are still decoded and shown.
    std::string text = ConfigBlockValid(block) ? "" : "block sum wrong, ";
    const uint8_t code = block.bytes[kBaudCode];
    const std::optional<int> rate = RateFromBaudCode(code);
    // A code that yields no rate is shown raw in hexadecimal.
    text += rate ? "rate " + std::to_string(*rate) : "rate code " + HexByte(code);
    text += ", ID " + std::to_string(block.bytes[kDeviceId]) + ", ";
    // The unified mark decides which decoder runs; just one of them sees the block.
    text += IsUnifiedBlock(block) ? DescribeUnified(DecodeUnifiedBlock(block))
                                  : DescribeChannels(DecodeChannelBlock(block));
    // The switches are the same bytes in both forms.
    text += std::string(", RS-485 ") + OnOff(block.bytes[kRs485Flag] != 0) + ", MP3 " +
            OnOff(block.bytes[kMp3Flag] != 0) + ", spare " + OnOff(block.bytes[kSpareFlag] != 0);
    return text;
}
