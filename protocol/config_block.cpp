/*
 * Packs settings into the configuration block and unpacks them again, in two layouts told apart by
 * the top bit of the flags byte. The unified layout keeps one mode and its switches in that byte;
 * the per-channel layout gives each input a nibble for its mode and one bit in each of three
 * masks. Rate, ID and the common switches go through the same helpers for both. The encoders seal
 * the block as their last step. The decoders check neither sum nor form, so a caller asks
 * ConfigBlockValid and IsUnifiedBlock first.
 */
#include "config_block.h"

#include <algorithm>

namespace {

constexpr uint8_t kUnifiedMark = 0x80;
constexpr uint8_t kUnifiedStopOnOpen = 0x40;
constexpr uint8_t kUnifiedPreempt = 0x20;
constexpr uint8_t kUnifiedNoSample = 0x10;
constexpr uint8_t kModeBits = 0x0F;

// The sum is kept modulo 256: fields adding up to 300 give 44. It runs from the baud code to the
// end of the block, and the byte that stores it must stay outside that range, or sealing would
// change its own result.
uint8_t SumOfFields(const ConfigBlock& block) {
    unsigned sum = 0;
    for (std::size_t i = kBaudCode; i < kConfigBlockSize; ++i)
        sum += block.bytes[i];
    return static_cast<uint8_t>(sum);
}

// Cut to four bits, so that a mode cannot spill into the unified switches or the neighbouring
// input's nibble.
uint8_t ModeBits(InputMode mode) {
    return static_cast<uint8_t>(static_cast<uint8_t>(mode) & kModeBits);
}

// Input `index` (0 for input 1) within a two-byte mask: input 1 is the top bit of the first byte.
struct MaskBit {
    std::size_t byte;
    uint8_t bit;
};

// Index 10 (input 11) gives the mask's second byte and bit 0x80 >> 2, which is 0x20. The index is
// not checked; beyond 15 it would reach past the mask.
MaskBit MaskBitOf(std::size_t mask, int index) {
    return {mask + static_cast<std::size_t>(index / 8),
            static_cast<uint8_t>(0x80u >> static_cast<unsigned>(index % 8))};
}

// Only adds the bit and never clears one, so an encoder needs the mask to start at zero.
void SetMaskBit(ConfigBlock& block, std::size_t mask, int index) {
    const MaskBit at = MaskBitOf(mask, index);
    block.bytes[at.byte] |= at.bit;
}

bool MaskBitSet(const ConfigBlock& block, std::size_t mask, int index) {
    const MaskBit at = MaskBitOf(mask, index);
    return (block.bytes[at.byte] & at.bit) != 0;
}

// Odd-numbered inputs take the high nibble, the following even one the low nibble.
unsigned NibbleShift(int index) {
    // The index counts from 0, so an even index is an odd-numbered input: indexes 4 and 5 share
    // the third mode byte, 4 in its high half.
    return index % 2 == 0 ? 4u : 0u;
}

std::size_t NibbleByte(int index) {
    return kInputModes + static_cast<std::size_t>(index / 2);
}

// Rate, ID and switches, which both forms carry alike.
template <typename Settings> void EncodeCommon(const Settings& settings, ConfigBlock& block) {
    block.bytes[kBaudCode] = settings.baudCode;
    block.bytes[kDeviceId] = settings.deviceId;
    block.bytes[kRs485Flag] = settings.rs485Flag ? 1 : 0;
    block.bytes[kMp3Flag] = settings.mp3Flag ? 1 : 0;
    block.bytes[kSpareFlag] = settings.spareFlag ? 1 : 0;
}

// The decoders hand the stored code back as it is; the dialogs map it with BaudIndexFromCode.
template <typename Settings> void DecodeCommon(const ConfigBlock& block, Settings& settings) {
    settings.baudCode = block.bytes[kBaudCode];
    settings.deviceId = block.bytes[kDeviceId];
    // The writers store only 0 and 1; any other value is taken as checked.
    settings.rs485Flag = block.bytes[kRs485Flag] != 0;
    settings.mp3Flag = block.bytes[kMp3Flag] != 0;
    settings.spareFlag = block.bytes[kSpareFlag] != 0;
}

} // namespace

// Has to be called after the last change to a summed byte; an earlier seal no longer matches.
void SealConfigBlock(ConfigBlock& block) {
    block.bytes[kBlockSum] = SumOfFields(block);
}

// A block of nothing but zeros passes too, since its sum is zero, so a match does not prove that
// settings were ever stored.
bool ConfigBlockValid(const ConfigBlock& block) {
    return block.bytes[kBlockSum] == SumOfFields(block);
}

std::vector<ConfigPart> DifferingParts(const ConfigBlock& a, const ConfigBlock& b) {
    struct Range {
        ConfigPart part;
        std::size_t first, end;
    };
    // Ranges are half-open. Inputs covers everything from the unified flags up to the RS485 flag,
    // so it is reported once however many of its bytes differ. The result follows the order of
    // this table.
    constexpr Range kParts[] = {
        {ConfigPart::Rate, kBaudCode, kBaudCode + 1},
        {ConfigPart::DeviceId, kDeviceId, kDeviceId + 1},
        {ConfigPart::Inputs, kUnifiedFlags, kRs485Flag},
        {ConfigPart::Rs485, kRs485Flag, kRs485Flag + 1},
        {ConfigPart::Mp3, kMp3Flag, kMp3Flag + 1},
        {ConfigPart::Spare, kSpareFlag, kSpareFlag + 1},
    };
    std::vector<ConfigPart> parts;
    for (const Range& range : kParts)
        if (!std::equal(a.bytes.begin() + range.first, a.bytes.begin() + range.end,
                        b.bytes.begin() + range.first))
            parts.push_back(range.part);
    return parts;
}

// Bit 0 is preempt and bit 1 is no-sample, for the unified byte and the masks alike. The result
// can be 3 when both are stored, a state that the decoders reduce to a single PlayControl.
uint8_t StoredPlayBits(const ConfigBlock& block, int index) {
    if (index == kUnifiedPlayBits)
        return static_cast<uint8_t>(((block.bytes[kUnifiedFlags] & kUnifiedPreempt) != 0 ? 1 : 0) |
                                    ((block.bytes[kUnifiedFlags] & kUnifiedNoSample) != 0 ? 2 : 0));
    return static_cast<uint8_t>((MaskBitSet(block, kPreemptMask, index) ? 1 : 0) |
                                (MaskBitSet(block, kNoSampleMask, index) ? 2 : 0));
}

// Writes both bits, clearing those that are 0 in the argument, and ignores the higher ones. The
// sum is left as it was, so the caller seals the block afterwards.
void SetStoredPlayBits(ConfigBlock& block, int index, uint8_t bits) {
    const auto put = [&block](std::size_t byte, uint8_t bit, bool on) {
        block.bytes[byte] =
            static_cast<uint8_t>(on ? block.bytes[byte] | bit : block.bytes[byte] & ~bit);
    };
    if (index == kUnifiedPlayBits) {
        put(kUnifiedFlags, kUnifiedPreempt, (bits & 1) != 0);
        put(kUnifiedFlags, kUnifiedNoSample, (bits & 2) != 0);
        return;
    }
    const MaskBit preempt = MaskBitOf(kPreemptMask, index);
    const MaskBit noSample = MaskBitOf(kNoSampleMask, index);
    put(preempt.byte, preempt.bit, (bits & 1) != 0);
    put(noSample.byte, noSample.bit, (bits & 2) != 0);
}

bool IsUnifiedBlock(const ConfigBlock& block) {
    return (block.bytes[kUnifiedFlags] & kUnifiedMark) != 0;
}

ConfigBlock EncodeUnifiedBlock(const UnifiedSettings& settings) {
    ConfigBlock block;
    EncodeCommon(settings, block);
    // Mode 3 with stop on open and preempt gives 0x80 | 0x03 | 0x40 | 0x20, which is 0xE3.
    uint8_t flags = kUnifiedMark | ModeBits(settings.inputMode);
    if (settings.stopOnOpen)
        flags |= kUnifiedStopOnOpen;
    if (settings.playControl == PlayControl::Preempt)
        flags |= kUnifiedPreempt;
    if (settings.playControl == PlayControl::NoSample)
        flags |= kUnifiedNoSample;
    block.bytes[kUnifiedFlags] = flags;
    SealConfigBlock(block);
    return block;
}

UnifiedSettings DecodeUnifiedBlock(const ConfigBlock& block) {
    UnifiedSettings settings;
    DecodeCommon(block, settings);
    const uint8_t flags = block.bytes[kUnifiedFlags];
    settings.inputMode = static_cast<InputMode>(flags & kModeBits);
    settings.stopOnOpen = (flags & kUnifiedStopOnOpen) != 0;
    // No-sample wins here when both bits are set, whereas DecodeChannelBlock lets preempt win.
    // With neither set, playControl keeps its default.
    if ((flags & kUnifiedNoSample) != 0)
        settings.playControl = PlayControl::NoSample;
    else if ((flags & kUnifiedPreempt) != 0)
        settings.playControl = PlayControl::Preempt;
    return settings;
}

ConfigBlock EncodeChannelBlock(const ChannelSettings& settings) {
    ConfigBlock block;
    EncodeCommon(settings, block);
    for (int index = 0; index < kInputCount; ++index) {
        const ChannelInput& input = settings.inputs[static_cast<std::size_t>(index)];
        if (input.playControl == PlayControl::NoSample)
            SetMaskBit(block, kNoSampleMask, index);
        if (input.playControl == PlayControl::Preempt)
            SetMaskBit(block, kPreemptMask, index);
        if (input.stopOnOpen)
            SetMaskBit(block, kStopMask, index);
        // Two inputs share a byte, so each nibble is merged in: mode 5 at index 2 and mode 2 at
        // index 3 make 0x52.
        block.bytes[NibbleByte(index)] |=
            static_cast<uint8_t>(ModeBits(input.mode) << NibbleShift(index));
    }
    SealConfigBlock(block);
    return block;
}

ChannelSettings DecodeChannelBlock(const ConfigBlock& block) {
    ChannelSettings settings;
    DecodeCommon(block, settings);
    for (int index = 0; index < kInputCount; ++index) {
        ChannelInput& input = settings.inputs[static_cast<std::size_t>(index)];
        // Shifting first and masking after drops the neighbour's nibble: 0x52 gives 5 for the even
        // index and 2 for the odd one. The value is cast unchecked, so a caller may meet a mode
        // that InputMode does not name.
        input.mode = static_cast<InputMode>((block.bytes[NibbleByte(index)] >> NibbleShift(index)) &
                                            kModeBits);
        input.stopOnOpen = MaskBitSet(block, kStopMask, index);
        if (MaskBitSet(block, kPreemptMask, index))
            input.playControl = PlayControl::Preempt;
        else if (MaskBitSet(block, kNoSampleMask, index))
            input.playControl = PlayControl::NoSample;
    }
    return settings;
}
