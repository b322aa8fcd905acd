// The telnet layer of an RFC 2217 server from any bytes: the input is cut in two, the first
// part a server's stream (arbitrary, in pieces), the second data that the link sends.

#include "fuzz/fuzz_input.h"
#include "link/telnet_codec.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t streamSize = input.Byte();
    const std::vector<uint8_t> rest(data + std::min<std::size_t>(size, 1), data + size);
    const std::size_t cut = std::min(streamSize, rest.size());
    const std::span<const uint8_t> stream(rest.data(), cut);
    const std::span<const uint8_t> payload(rest.data() + cut, rest.size() - cut);

    // Any stream, read whole or byte by byte, gives the same data and replies.
    TelnetReceiver whole;
    TelnetReceiver pieces;
    std::vector<uint8_t> wholeData;
    std::vector<uint8_t> piecesData;
    whole.Receive(stream, wholeData);
    for (std::size_t i = 0; i < stream.size(); ++i)
        pieces.Receive(stream.subspan(i, 1), piecesData);
    Check(wholeData == piecesData, "the data do not depend on where the reads are cut");
    Check(whole.TakeAnswers() == pieces.TakeAnswers(), "nor do the negotiation answers");
    Check(wholeData.size() <= stream.size(), "no data byte comes from nothing");
    for (const ComPortReply& reply : whole.TakeComPortReplies())
        Check(reply.value.size() <= 64, "a subnegotiation is bounded");

    // What the link sends arrives as it was.
    std::vector<uint8_t> wire;
    AppendTelnetData(payload, wire);
    TelnetReceiver fresh;
    std::vector<uint8_t> received;
    fresh.Receive(wire, received);
    Check(received == std::vector<uint8_t>(payload.begin(), payload.end()),
          "doubled data come back undoubled");
    return 0;
}
