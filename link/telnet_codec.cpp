/*
 * Frames what goes to a telnet serial server and parses what comes back, doing no I/O itself. The
 * free functions build COM-PORT-OPTION commands, all through EncodeComPortCommand, which doubles
 * 0xFF in the value. TelnetReceiver runs a byte-wise state machine whose state lives in members,
 * so a sequence may be split across Receive calls. Data goes straight to the caller, while
 * negotiation answers and COM-PORT-OPTION replies queue up until the caller takes them; the
 * answers must then be sent to the server.
 */
#include "telnet_codec.h"

#include <array>
#include <utility>

using namespace telnet;

namespace {

// The options the link negotiates, by slot, and whether it wants the server to do each.
constexpr std::array<uint8_t, 3> kOptions{kBinary, kSuppressGoAhead, kComPortOption};
// COM-PORT-OPTION is one-sided: the link offers it, but a server's own WILL 44 is answered DONT
// 44.
constexpr std::array<bool, 3> kRemoteWanted{true, true, false};
// A server's subnegotiation is a few bytes; more is cut off rather than held without end.
constexpr std::size_t kLongestSubnegotiation = 64;

// The slot indexes kOptions, kRemoteWanted, m_local and m_remote alike, so the order of kOptions
// must match the slot constants in the header (COM-PORT-OPTION is 2).
int SlotOf(uint8_t option) {
    for (std::size_t slot = 0; slot < kOptions.size(); ++slot)
        if (kOptions[slot] == option)
            return static_cast<int>(slot);
    return -1;
}

void AppendCommand(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
    out.insert(out.end(), {kIac, verb, option});
}

} // namespace

// A lone 0xFF would be read as the start of a command: 41 FF 42 goes out as 41 FF FF 42.
void AppendTelnetData(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    for (const uint8_t byte : data) {
        out.push_back(byte);
        if (byte == kIac)
            out.push_back(kIac);
    }
}

std::vector<uint8_t> EncodeComPortCommand(ComPortCommand command, std::span<const uint8_t> value) {
    std::vector<uint8_t> out{kIac, kSb, kComPortOption, static_cast<uint8_t>(command)};
    AppendTelnetData(value, out);
    out.insert(out.end(), {kIac, kSe});
    return out;
}

// 9600 is 0x2580, so the value bytes are 00 00 25 80.
std::vector<uint8_t> EncodeSetBaudRate(uint32_t rate) {
    const std::array<uint8_t, 4> value{static_cast<uint8_t>(rate >> 24),
                                       static_cast<uint8_t>(rate >> 16),
                                       static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate)};
    return EncodeComPortCommand(ComPortCommand::SetBaudRate, value);
}

std::vector<uint8_t> EncodeLineSettings() {
    std::vector<uint8_t> out;
    for (const auto& [command, value] : {std::pair{ComPortCommand::SetDataSize, uint8_t{8}},
                                         std::pair{ComPortCommand::SetParity, kParityNone},
                                         std::pair{ComPortCommand::SetStopSize, kStopSizeOne}}) {
        const std::vector<uint8_t> one = EncodeComPortCommand(command, std::span(&value, 1));
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

std::optional<uint32_t> DecodeBaudRate(std::span<const uint8_t> value) {
    if (value.size() != 4)
        return std::nullopt;
    return (uint32_t{value[0]} << 24) | (uint32_t{value[1]} << 16) | (uint32_t{value[2]} << 8) |
           uint32_t{value[3]};
}

// Must agree with the initial Side values: what is requested here starts as WantYes, so the
// server's consent is taken as an answer and not answered again.
std::vector<uint8_t> TelnetReceiver::Greeting() const {
    std::vector<uint8_t> out;
    for (std::size_t slot = 0; slot < kOptions.size(); ++slot) {
        AppendCommand(out, kWill, kOptions[slot]);
        if (kRemoteWanted[slot])
            AppendCommand(out, kDo, kOptions[slot]);
    }
    return out;
}

void TelnetReceiver::Receive(std::span<const uint8_t> bytes, std::vector<uint8_t>& data) {
    // `data` may already hold bytes from earlier calls; a reply's dataBefore counts only those
    // this call appended.
    const std::size_t dataAtStart = data.size();
    for (const uint8_t byte : bytes) {
        switch (m_state) {
        case State::Data:
            if (byte == kIac)
                m_state = State::Iac;
            else
                data.push_back(byte);
            break;
        case State::Iac:
            if (byte == kIac) {
                data.push_back(kIac);
                m_state = State::Data;
            } else if (byte >= kWill) {
                // Here the byte is 251 to 254, since 255 was handled above. Plain commands such as
                // NOP don't count as hearing telnet.
                m_heardTelnet = true;
                m_verb = byte;
                m_state = State::Verb;
            } else if (byte == kSb) {
                m_heardTelnet = true;
                m_sub.clear();
                m_state = State::Sub;
            } else {
                m_state = State::Data; // NOP, GA, a stray SE and the like carry nothing
            }
            break;
        case State::Verb:
            Negotiate(m_verb, byte);
            m_state = State::Data;
            break;
        case State::Sub:
            // Bytes past the limit are dropped, but parsing goes on to IAC SE, so the excess never
            // leaks into the data.
            if (byte == kIac)
                m_state = State::SubIac;
            else if (m_sub.size() < kLongestSubnegotiation)
                m_sub.push_back(byte);
            break;
        case State::SubIac:
            if (byte == kIac) {
                if (m_sub.size() < kLongestSubnegotiation)
                    m_sub.push_back(kIac);
                m_state = State::Sub;
            } else if (byte == kSe) {
                EndSubnegotiation(data.size() - dataAtStart);
                m_state = State::Data;
            } else if (byte == kSb) {
                // The one before was never ended: dropped, and this one is read whole, so
                // that none of its bytes passes for data.
                m_sub.clear();
                m_state = State::Sub;
            } else if (byte >= kWill) {
                m_verb = byte; // a broken one is dropped; the negotiation is done
                m_state = State::Verb;
            } else {
                m_state = State::Data; // a broken one, dropped
            }
            break;
        }
    }
}

// Answers only when a side's state changes or a request is refused, which keeps two peers from
// answering each other forever. DO 44 after the greeting moves WantYes to Yes silently; a later
// DONT 44 gets WONT 44 and leaves No; another DO 44 then gets WILL 44.
void TelnetReceiver::Negotiate(uint8_t verb, uint8_t option) {
    const int slot = SlotOf(option);
    const bool forLocal = verb == kDo || verb == kDont;
    const bool enable = verb == kDo || verb == kWill;
    const uint8_t agree = forLocal ? kWill : kDo;
    const uint8_t refuse = forLocal ? kWont : kDont;
    // An unknown option is already off, so only a request to enable it needs a refusal.
    if (slot < 0) {
        if (enable)
            AppendCommand(m_answers, refuse, option);
        return;
    }
    Side& side = forLocal ? m_local[slot] : m_remote[slot];
    const bool wanted = forLocal || kRemoteWanted[static_cast<std::size_t>(slot)];
    if (enable) {
        if (side == Side::No) {
            if (wanted) {
                side = Side::Yes;
                AppendCommand(m_answers, agree, option);
            } else {
                AppendCommand(m_answers, refuse, option);
            }
        } else {
            side = Side::Yes; // an answer to our request, or a repeat: no reply, no loop
        }
    } else {
        // From WantYes the server is refusing our request, which needs no acknowledgement; only
        // switching off an active option does.
        if (side == Side::Yes)
            AppendCommand(m_answers, refuse, option);
        side = Side::No;
    }
}

// The first byte is the option and the second the command, so the value may be empty. Anything
// shorter, or for another option, is dropped.
void TelnetReceiver::EndSubnegotiation(std::size_t dataBefore) {
    if (m_sub.size() < 2 || m_sub[0] != kComPortOption)
        return;
    m_replies.push_back(
        {m_sub[1], std::vector<uint8_t>(m_sub.begin() + 2, m_sub.end()), dataBefore});
}

// The exchange leaves the queue empty, so no answer is handed out twice.
std::vector<uint8_t> TelnetReceiver::TakeAnswers() {
    return std::exchange(m_answers, {});
}

std::vector<ComPortReply> TelnetReceiver::TakeComPortReplies() {
    return std::exchange(m_replies, {});
}
