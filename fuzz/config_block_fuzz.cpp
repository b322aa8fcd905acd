// The configuration block codecs and tables on any block and any settings.

#include "fuzz/fuzz_input.h"
#include "protocol/config_block.h"

#include <string_view>

namespace {

// Rate, ID and the three switches, which both forms carry alike.
template <typename Settings> Settings CommonFrom(FuzzInput& in) {
    Settings s;
    s.baudCode = in.Byte();
    s.deviceId = in.Byte();
    // One bit per switch: 0x05 sets rs485Flag and spareFlag and leaves mp3Flag clear.
    const uint8_t flags = in.Byte();
    s.rs485Flag = (flags & 1) != 0;
    s.mp3Flag = (flags & 2) != 0;
    s.spareFlag = (flags & 4) != 0;
    return s;
}

// A mode, a play control and the stop switch from one byte.
ChannelInput InputFrom(uint8_t bits) {
    // Bits 0-3 give the mode, bits 4-6 modulo 3 the play control and bit 7 the stop switch. 0xD2
    // gives mode 2, play control 13 % 3 = 1 and stop on.
    return {static_cast<InputMode>(bits & 0x0F), static_cast<PlayControl>((bits >> 4) % 3),
            (bits & 0x80) != 0};
}

UnifiedSettings UnifiedFrom(FuzzInput& in) {
    auto s = CommonFrom<UnifiedSettings>(in);
    const ChannelInput input = InputFrom(in.Byte());
    s.inputMode = input.mode;
    s.playControl = input.playControl;
    s.stopOnOpen = input.stopOnOpen;
    return s;
}

ChannelSettings ChannelFrom(FuzzInput& in) {
    auto s = CommonFrom<ChannelSettings>(in);
    // Each input takes a byte of its own, where the unified form spends one byte on its single
    // input.
    for (ChannelInput& input : s.inputs)
        input = InputFrom(in.Byte());
    return s;
}

void CheckBlock(const ConfigBlock& block) {
    // Whatever a device sends: decoding, encoding and decoding again changes nothing.
    const UnifiedSettings unified = DecodeUnifiedBlock(block);
    // The comparison is between settings, not bytes, so the encoded block may differ from the one
    // received as long as it decodes to the same values.
    const ConfigBlock unifiedBlock = EncodeUnifiedBlock(unified);
    Check(ConfigBlockValid(unifiedBlock), "an encoded unified block is sealed");
    Check(DecodeUnifiedBlock(unifiedBlock) == unified, "unified decode-encode-decode is stable");
    const ChannelSettings channel = DecodeChannelBlock(block);
    const ConfigBlock channelBlock = EncodeChannelBlock(channel);
    Check(ConfigBlockValid(channelBlock), "an encoded per-channel block is sealed");
    Check(DecodeChannelBlock(channelBlock) == channel, "channel decode-encode-decode is stable");

    ConfigBlock sealed = block;
    SealConfigBlock(sealed);
    Check(ConfigBlockValid(sealed), "a sealed block is valid");
    // The sealed copy carries the sum that belongs to these contents, so the equality is tested
    // both ways: a matching sum must be accepted and any other refused.
    Check(ConfigBlockValid(block) == (sealed.bytes[kBlockSum] == block.bytes[kBlockSum]),
          "a block is valid exactly when sealing keeps its sum");
    for (std::size_t i = 0; i < kConfigBlockSize; ++i) {
        ConfigBlock changed = sealed;
        // Flipping the lowest bit moves the byte by exactly one, and the loop does this at every
        // position, the sum byte included. Each pass starts from a fresh sealed copy, so two
        // changes can never cancel out.
        changed.bytes[i] ^= 0x01;
        Check(!ConfigBlockValid(changed), "a changed byte breaks the block sum");
    }
}

void CheckTables(int index, int playIndex, int rate, uint8_t code, std::string_view text) {
    const int baudIndex = BaudIndexFromCode(code);
    // Must hold for all 256 codes, since the table lookup below uses such an index without a check
    // of its own.
    Check(baudIndex >= 0 && baudIndex < static_cast<int>(kBaudTable.size()), "baud index range");
    const uint8_t found = BaudCodeFromText(text);
    // A result of 0 passes for any text; any other code must lead back to a table row with exactly
    // the text given.
    Check(found == 0 || kBaudTable[static_cast<std::size_t>(BaudIndexFromCode(found))].text == text,
          "a baud code only for its own text");
    // This and the next check test the two lookups as inverses, one from each side. A code or rate
    // without a counterpart is skipped.
    if (const std::optional<int> codeRate = RateFromBaudCode(code))
        Check(BaudCodeFromRate(*codeRate) == code, "a code's rate has that code");
    if (const std::optional<uint8_t> rateCode = BaudCodeFromRate(rate))
        Check(RateFromBaudCode(*rateCode) == rate, "a rate's code has that rate");
    // Four bits is also the width InputFrom masks a mode to.
    Check(static_cast<uint8_t>(InputModeFromIndex(index)) <= 0x0F, "a mode has four bits");
    const std::span<const PlayControl> items = PlayItemsForMode(index);
    Check(items.size() == (IsLoopMode(index) ? 2u : 3u), "the play list of a mode");
    // Neither index is limited to its list here, so a selection that is negative or past the end
    // must still give a named play control.
    const PlayControl play = PlayControlFromSelection(index, playIndex);
    Check(!PlayControlKeyword(play).empty(), "a selected play control has its name");
    // Codes 0 to 2 must have a keyword and 3 to 255 must give an empty one.
    Check(PlayControlKeyword(static_cast<PlayControl>(code)).empty() == (code > 2),
          "only the three play controls have names");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    CheckBlock({in.Fill<kConfigBlockSize>()});

    // Settings built field by field must survive unchanged from the first encoding, a stricter
    // test than the one on raw blocks, where the first decode may already drop something.
    const UnifiedSettings unified = UnifiedFrom(in);
    Check(DecodeUnifiedBlock(EncodeUnifiedBlock(unified)) == unified, "unified round trip");
    const ChannelSettings channel = ChannelFrom(in);
    Check(DecodeChannelBlock(EncodeChannelBlock(channel)) == channel, "channel round trip");

    // The signed cast brings in negative indices: 0xFFFF becomes -1.
    const int index = static_cast<int16_t>(in.Word());
    const int playIndex = static_cast<int16_t>(in.Word());
    // Widened to unsigned before the shift, so a high word of 0x8000 or more gives a negative rate
    // without overflowing a signed int.
    const int rate = static_cast<int>(static_cast<uint32_t>(in.Word()) << 16 | in.Word());
    const uint8_t code = in.Byte();
    const std::span<const uint8_t> rest = in.Take(size);
    CheckTables(index, playIndex, rate, code,
                std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    return 0;
}
