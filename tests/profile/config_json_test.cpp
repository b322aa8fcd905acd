// The JSON of the configuration: every block the settings dialogs can write comes back from
// its JSON byte for byte.

#include "profile/config_difference.h"
#include "profile/config_json.h"
#include "protocol/hex_text.h"
#include "tests/support/unified_settings_cases.h"

#include <functional>
#include <gtest/gtest.h>
#include <iomanip>

namespace {

void Expect21BytesBack(const ConfigBlock& block) {
    const Json json = ConfigToJson(block);
    std::string error;
    const std::optional<ConfigBlock> back = ConfigFromJsonText(json.dump(), error);
    ASSERT_TRUE(back.has_value()) << error << "\n" << json.dump();
    EXPECT_EQ(*back, block) << json.dump();
}

// The unified dialog writes queue also when the play list has no selection, and the stop
// box as it is even where it is hidden.
TEST(ConfigJson, EveryUnifiedBlockOfTheDialogComesBack) {
    int count = 0;
    ForEveryUnifiedSetting([&](const UnifiedSettings& settings) {
        Expect21BytesBack(EncodeUnifiedBlock(settings));
        ++count;
    });
    EXPECT_EQ(count, 7 * 16 * 3 * 16);
}

// What the per-channel dialog can write: for each input one of the five modes or none, one
// of the three play controls and the stop box. Every input takes every one of the 36
// combinations at least once, next to varied neighbours.
TEST(ConfigJson, PerChannelBlocksOfTheDialogComeBack) {
    constexpr InputMode kModes[] = {InputMode::CloseOnce,  InputMode::CloseLoop,
                                    InputMode::OpenOnce,   InputMode::OpenLoop,
                                    InputMode::ChangeOnce, InputMode::None};
    constexpr int kCombinations = 6 * 3 * 2;
    for (int round = 0; round < kCombinations * 3; ++round) {
        ChannelSettings settings;
        settings.baudCode = kBaudTable[static_cast<std::size_t>(round) % kBaudTable.size()].code;
        settings.deviceId = static_cast<uint8_t>(round * 11);
        for (int n = 0; n < kInputCount; ++n) {
            const int combination = (round + n * (round / kCombinations + 1)) % kCombinations;
            ChannelInput& input = settings.inputs[static_cast<std::size_t>(n)];
            input.mode = kModes[combination % 6];
            input.playControl = static_cast<PlayControl>(combination / 6 % 3);
            input.stopOnOpen = combination / 18 != 0;
        }
        settings.rs485Flag = round % 2 != 0;
        settings.mp3Flag = round % 3 != 0;
        settings.spareFlag = round % 5 != 0;
        Expect21BytesBack(EncodeChannelBlock(settings));
    }
}

TEST(ConfigJson, BlockFieldIsTheBytesAndIsNotRead) {
    const ConfigBlock factory{{0x39, 0xB8, 0x01, 0x80}};
    Json json = ConfigToJson(factory);
    EXPECT_EQ(json["block"], "39 B8 01 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    json["block"] = "FF FF";
    std::string error;
    EXPECT_EQ(ConfigFromJsonText(json.dump(), error), factory) << error;
    json.erase("block");
    EXPECT_EQ(ConfigFromJsonText(json.dump(), error), factory) << error;
}

// config read on a line that echoes adds "line_echoes": the file it made still writes.
TEST(ConfigJson, LineEchoesOfConfigReadIsNotRead) {
    const ConfigBlock factory{{0x39, 0xB8, 0x01, 0x80}};
    Json json = ConfigToJson(factory);
    json["line_echoes"] = true;
    std::string error;
    EXPECT_EQ(ConfigFromJsonText(json.dump(), error), factory) << error;
}

// The per-channel form lists inputs 1 to 16 in order, whatever the unified flags byte holds.
TEST(ConfigJson, PerChannelFormListsTheInputsInOrder) {
    ChannelSettings settings;
    settings.baudCode = 0xB8;
    settings.inputs[0].mode = InputMode::OpenLoop;
    settings.inputs[15].playControl = PlayControl::NoSample;
    settings.inputs[15].stopOnOpen = true;
    const Json json = ConfigToJson(EncodeChannelBlock(settings));
    EXPECT_EQ(json["form"], "per-channel");
    EXPECT_FALSE(json.contains("mode"));
    ASSERT_EQ(json["inputs"].size(), 16u);
    EXPECT_EQ(json["inputs"][0],
              Json({{"mode", "open-loop"}, {"play", "queue"}, {"stop_on_open", false}}));
    EXPECT_EQ(json["inputs"][15],
              Json({{"mode", "close-once"}, {"play", "no-sample"}, {"stop_on_open", true}}));
}

TEST(ConfigJson, RateOutsideTheTableReadsAsNull) {
    UnifiedSettings settings;
    settings.baudCode = 0x71;
    const Json json = ConfigToJson(EncodeUnifiedBlock(settings));
    EXPECT_TRUE(json["baud"].is_null());
    std::string error;
    EXPECT_FALSE(ConfigFromJsonText(json.dump(), error).has_value());
    EXPECT_NE(error.find("\"baud\""), std::string::npos) << error;
}

// Sixteen levels reach the fields' own checks; one more is refused before parsing, also
// when brackets inside strings would make it look shallower or deeper.
TEST(ConfigJson, NestingBeyondSixteenLevelsIsRefusedBeforeParsing) {
    std::string error;
    const auto nested = [](int levels) {
        return "{\"form\": \"unified\", \"x\": " + std::string(levels - 1, '[') + "\"]]{[\"" +
               std::string(levels - 1, ']') + "}";
    };
    EXPECT_FALSE(ConfigFromJsonText(nested(16), error).has_value());
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;
    EXPECT_FALSE(ConfigFromJsonText(nested(17), error).has_value());
    EXPECT_EQ(error, "nested deeper than 16 levels, no configuration");
}

ConfigBlock Channels(const std::function<void(ChannelSettings&)>& change) {
    ChannelSettings settings;
    settings.baudCode = 0xB8;
    settings.deviceId = 1;
    change(settings);
    return EncodeChannelBlock(settings);
}

ConfigBlock UnifiedFactory() {
    UnifiedSettings settings;
    settings.baudCode = 0xB8;
    settings.deviceId = 1;
    return EncodeUnifiedBlock(settings);
}

ConfigBlock WithStrayBit(ConfigBlock block) {
    block.bytes[kStopMask] = 0x01; // the unified form has no field for it
    SealConfigBlock(block);
    return block;
}

std::string Hex(const ConfigBlock& block) {
    return HexLine(Bytes(block.bytes.begin(), block.bytes.end()));
}

// A read-back that differs names the fields as config read prints them, not the bytes.
// A field name with a line break or another control character is quoted as JSON writes it:
// the refusal stays one line.
TEST(ConfigJson, RefusalQuotesControlCharactersOnOneLine) {
    std::string error;
    EXPECT_FALSE(ConfigFromJsonText(R"({"form": "unified", "stop_on_op\n": false})", error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(R"("stop_on_op\n")"), std::string::npos) << error;
    EXPECT_FALSE(ConfigFromJsonText(R"({"a\u001b[2J": 1, "a\u001b[2J": 2})", error));
    EXPECT_EQ(error, R"(field "a\u001b[2J" appears twice)");
}

TEST(ConfigJson, DifferenceNamesTheFields) {
    struct Case {
        ConfigBlock written;
        ConfigBlock read;
        std::string text;
    };
    const ConfigBlock closeLoop4 = Channels([](ChannelSettings& s) {
        s.inputs[3].mode = InputMode::CloseLoop;
        s.inputs[3].playControl = PlayControl::Preempt;
    });
    const ConfigBlock preempt16 =
        Channels([](ChannelSettings& s) { s.inputs[15].playControl = PlayControl::Preempt; });
    const ConfigBlock otherId = Channels([](ChannelSettings& s) {
        s.deviceId = 2;
        s.mp3Flag = true;
    });
    const Case cases[] = {
        {closeLoop4, preempt16,
         "inputs[3].mode: wrote \"close-loop\", read \"close-once\"; inputs[3].play: wrote "
         "\"preempt\", read \"queue\"; inputs[15].play: wrote \"queue\", read \"preempt\""},
        {otherId, Channels([](ChannelSettings&) {}),
         "device_id: wrote 2, read 1; mp3: wrote true, read false"},
        // The fields of one form only are not compared with the other's.
        {Channels([](ChannelSettings&) {}), UnifiedFactory(),
         "form: wrote \"per-channel\", read \"unified\""},
        {UnifiedFactory(), WithStrayBit(UnifiedFactory()),
         "block: wrote " + Hex(UnifiedFactory()) + ", read " + Hex(WithStrayBit(UnifiedFactory()))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigDifference(c.written, c.read), c.text);
}

} // namespace
