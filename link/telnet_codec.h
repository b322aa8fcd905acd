#pragma once
// The telnet layer of an RFC 2217 serial device server: option negotiation, the doubling of
// 0xFF in data, and the COM-PORT-OPTION commands that set the server's line. No I/O: the
// network backend moves the bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace telnet {
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPortOption = 44;
} // namespace telnet

// The COM-PORT-OPTION commands the link sends; a server answers each with its code + 100.
enum class ComPortCommand : uint8_t {
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    PurgeData = 12,
};
inline constexpr uint8_t kServerReplyOffset = 100;
inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kStopSizeOne = 1;
inline constexpr uint8_t kPurgeBoth = 3; // the server's receive and transmit buffers

// A COM-PORT-OPTION subnegotiation from the server: `command` is the server's code (the
// client's + 100, or a notification), `value` its bytes with the doubling undone.
struct ComPortReply {
    uint8_t command = 0;
    std::vector<uint8_t> value;
    // How many data bytes the Receive call that ended it had appended to its `data` by then:
    // what came before the reply and what after.
    std::size_t dataBefore = 0;
};

// `data` with every 0xFF doubled, appended to `out`.
void AppendTelnetData(std::span<const uint8_t> data, std::vector<uint8_t>& out);

// IAC SB COM-PORT-OPTION command value IAC SE, the value's 0xFF bytes doubled.
std::vector<uint8_t> EncodeComPortCommand(ComPortCommand command, std::span<const uint8_t> value);
// SET-BAUDRATE with the rate as four bytes, most significant first.
std::vector<uint8_t> EncodeSetBaudRate(uint32_t rate);
// The 8-N-1 line: SET-DATASIZE 8, SET-PARITY none, SET-STOPSIZE 1, in that order.
std::vector<uint8_t> EncodeLineSettings();

// The rate a SET-BAUDRATE reply's value carries; nothing when it is not four bytes.
std::optional<uint32_t> DecodeBaudRate(std::span<const uint8_t> value);

// The receiving side of one connection: takes what came from the server in pieces of any
// size, returns the data and keeps what the telnet layer said.
class TelnetReceiver {
public:
    // The negotiation the link opens a connection with: it will and asks the server to do
    // BINARY and SUPPRESS-GO-AHEAD, and it will do COM-PORT-OPTION.
    std::vector<uint8_t> Greeting() const;

    // Takes the next bytes from the server: appends their data to `data` (IAC sequences
    // removed, IAC IAC as one 0xFF), queues the answers negotiation needs and the
    // COM-PORT-OPTION replies. A sequence cut between two calls is continued.
    void Receive(std::span<const uint8_t> bytes, std::vector<uint8_t>& data);

    // The negotiation answers to send to the server, once each.
    std::vector<uint8_t> TakeAnswers();
    // The COM-PORT-OPTION subnegotiations received since the last call, oldest first.
    std::vector<ComPortReply> TakeComPortReplies();

    // True once the server agreed that the link does COM-PORT-OPTION (it sent DO).
    bool ComPortAgreed() const { return m_local[kComPortSlot] == Side::Yes; }
    // True once the server refused it (DONT, or WONT to a request).
    bool ComPortRefused() const { return m_local[kComPortSlot] == Side::No; }
    // True once a negotiation or subnegotiation came from the server: it speaks telnet.
    bool HeardTelnet() const { return m_heardTelnet; }

private:
    enum class Side : uint8_t { No, WantYes, Yes };
    enum class State : uint8_t { Data, Iac, Verb, Sub, SubIac };
    static constexpr int kBinarySlot = 0;
    static constexpr int kGoAheadSlot = 1;
    static constexpr int kComPortSlot = 2;

    void Negotiate(uint8_t verb, uint8_t option);
    void EndSubnegotiation(std::size_t dataBefore);

    // Per option the link wants: whether it does it (local) and the server does it (remote).
    Side m_local[3] = {Side::WantYes, Side::WantYes, Side::WantYes};
    Side m_remote[3] = {Side::WantYes, Side::WantYes, Side::No};
    State m_state = State::Data;
    bool m_heardTelnet = false;
    uint8_t m_verb = 0;
    std::vector<uint8_t> m_sub;
    std::vector<uint8_t> m_answers;
    std::vector<ComPortReply> m_replies;
};
