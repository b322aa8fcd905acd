// config read and config write through zarqctl: one unit's configuration onto another, and
// files that are refused before anything is written.

#include "zarqctl_fixture.h"

#include "profile/config_json.h"
#include "protocol/commands.h"
#include "protocol/hex_text.h"
#include "protocol/plain_frame.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// Varies each setting with its own period (5, 3 and 4), so that an input stored in a wrong place
// changes the block. Input 7, for example, gets mode 2, play control 1 and no stop on open; input
// 8 gets 3, 2 and none.
ConfigBlock PerChannelBlock() {
    ChannelSettings settings;
    settings.baudCode = 0x70; // 4800
    settings.deviceId = 3;
    for (std::size_t n = 0; n < settings.inputs.size(); ++n) {
        // Input 9 would get 9 % 5 = 4, which inputs 4 and 14 have too, so None can stand there
        // without losing a mode. Its stopOnOpen is still true (9 % 4 == 1), so the block also
        // covers that flag on an input with mode None.
        settings.inputs[n].mode = n == 9 ? InputMode::None : static_cast<InputMode>(n % 5);
        settings.inputs[n].playControl = static_cast<PlayControl>(n % 3);
        settings.inputs[n].stopOnOpen = n % 4 == 1;
    }
    // Together the two blocks cover the three switches: rs485 and spare are set here, mp3 in
    // UnifiedBlock.
    settings.rs485Flag = true;
    settings.spareFlag = true;
    return EncodeChannelBlock(settings);
}

// Uses the rate and ID of PerChannelBlock, because OntoAnotherUnit expects 4800 and 3 whichever
// form it runs with. Mode, play control and stop on open all differ from what a fresh simulator
// holds, so a write that did nothing cannot pass.
ConfigBlock UnifiedBlock() {
    UnifiedSettings settings;
    settings.baudCode = 0x70; // 4800
    settings.deviceId = 3;
    settings.inputMode = InputMode::OpenLoop;
    settings.playControl = PlayControl::NoSample;
    settings.stopOnOpen = true;
    settings.mp3Flag = true;
    return EncodeUnifiedBlock(settings);
}

// One configuration form for OntoAnotherUnit. The name becomes part of the test's name, so it must
// be unique in the suite and hold only characters that GoogleTest accepts there.
struct FormCase {
    const char* name;
    ConfigBlock block;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const FormCase& row, std::ostream* os) {
    *os << row.name;
}

class OntoAnotherUnit : public ZarqctlTest, public ::testing::WithParamInterface<FormCase> {};

// Commissioning: read one unit, write its file to a unit at another rate and ID; after a
// power cycle that unit runs at the first one's rate and ID and reads back the same.
TEST_P(OntoAnotherUnit, WritesTheSameBlockAndReadsBackEqual) {
    // The options must agree with the stored block, which says 4800 and ID 3 in both forms: this
    // unit already runs as its configuration says.
    ZarqOptions first;
    first.rate = 4800;
    first.deviceId = 3;
    first.storedConfig = GetParam().block;
    ZarqOptions second;
    // Rate and ID both differ from the first unit's, so the checks after the power cycle can only
    // pass if the written block took effect.
    second.rate = 38400;
    second.deviceId = 9;
    m_ports.Add(1, first);
    ZarqDevice& target = m_ports.Add(2, second);

    // No --rate is given, so zarqctl has to find the unit's rate by its scan. The same holds for
    // the write and the second read, each at another rate than the call before.
    const ChildResult read = Zarqctl({"--port", "COM1", "config", "read"});
    ASSERT_EQ(read.exitStatus, 0) << ::testing::PrintToString(read);
    // An empty error stream also means no warning: every bit of these blocks is carried by some
    // field of the JSON.
    EXPECT_EQ(read.err, "");
    const std::string file = (m_ports.Dir() / "unit.json").string();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next child opens it.
    std::ofstream(file) << read.out;

    const ChildResult write = Zarqctl({"--port", "COM2", "config", "write", file});
    ASSERT_EQ(write.exitStatus, 0) << ::testing::PrintToString(write);
    EXPECT_NE(write.out.find("read back equal"), std::string::npos) << write.out;
    EXPECT_EQ(target.StoredConfig(), GetParam().block);
    // The expected frame is addressed to 0, not to the target's ID 9, since configuration frames
    // go to address 0 whatever the unit's ID.
    const Bytes frame = BuildPlainFrame(0, CMD_WRITE_CONFIG, GetParam().block.bytes);
    const std::vector<ReceivedFrame> frames = target.Frames();
    // Exactly one such frame, at the target's old rate of 38400: the write is neither repeated nor
    // sent at the rate it stores. Frames of the scan and of the read-back are in the list too, so
    // its size says nothing here.
    EXPECT_EQ(std::ranges::count(frames, ReceivedFrame{frame, 38400}), 1);

    // Has to come before the next two checks: the written rate and ID are only in the stored block
    // until the unit starts again.
    target.PowerCycle();
    EXPECT_EQ(target.ActiveRate(), 4800);
    EXPECT_EQ(target.ActiveId(), 3);
    const ChildResult again = Zarqctl({"--port", "COM2", "config", "read"});
    ASSERT_EQ(again.exitStatus, 0) << ::testing::PrintToString(again);
    // Compares the text as printed, not just the parsed values, so both units must give the same
    // file byte for byte.
    EXPECT_EQ(again.out, read.out);
}

// The last argument turns each row into a test name, so a failure shows as Unified or PerChannel
// rather than as an index.
INSTANTIATE_TEST_SUITE_P(Forms, OntoAnotherUnit,
                         ::testing::Values(FormCase{"Unified", UnifiedBlock()},
                                           FormCase{"PerChannel", PerChannelBlock()}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ZarqctlTest, ReadPrintsTheFieldsOfTheUnifiedForm) {
    m_ports.Add(1);
    const ChildResult read = Zarqctl({"--port", "COM1", "config", "read"});
    ASSERT_EQ(read.exitStatus, 0) << ::testing::PrintToString(read);
    // The values of a simulator added without options. They are the baseline for other tests: a
    // change to its defaults also affects those that expect 9600 and ID 1.
    const nlohmann::json expected = {
        {"form", "unified"},
        {"baud", 9600},
        {"device_id", 1},
        {"mode", "close-once"},
        {"play", "queue"},
        {"stop_on_open", false},
        {"rs485", false},
        {"mp3", false},
        {"spare", false},
        {"block", "39 B8 01 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}};
    // Compared as parsed objects, so the order of the fields and the spacing are free, but a
    // missing or an additional field fails.
    EXPECT_EQ(nlohmann::json::parse(read.out), expected);
}

TEST_F(ZarqctlTest, WriteTakesStandardInputAndCanSkipTheReadBack) {
    ZarqDevice& device = m_ports.Add(1);
    // Goes to the child's standard input, which the file name \"-\" on the command line stands
    // for.
    const std::string json = ConfigToJson(UnifiedBlock()).dump();
    const ChildResult write =
        Zarqctl({"--port", "COM1", "--rate", "9600", "config", "write", "--no-verify", "-"}, json);
    ASSERT_EQ(write.exitStatus, 0) << ::testing::PrintToString(write);
    // Looks into the simulator itself, because with --no-verify the tool's own output cannot prove
    // what was stored.
    EXPECT_EQ(device.StoredConfig(), UnifiedBlock());
    // Only the write: no probe (the rate was given) and no read-back.
    EXPECT_EQ(device.Frames().size(), 1u);
}

// A block that no settings dialog writes still reads; the warning says what writing the
// JSON back would store instead.
TEST_F(ZarqctlTest, ReadWarnsOfBitsNoFieldCarries) {
    UnifiedSettings settings;
    settings.baudCode = 0xB8;
    ConfigBlock odd = EncodeUnifiedBlock(settings);
    odd.bytes[kStopMask] = 0x01; // ignored by the unified form
    // Has to follow the change of the byte: the encoder returned a finished block, and the stray
    // bit should be the only odd thing about it.
    SealConfigBlock(odd);
    ZarqOptions options;
    options.storedConfig = odd;
    m_ports.Add(1, options);
    const ChildResult read = Zarqctl({"--port", "COM1", "config", "read"});
    // The warning is no failure: the status stays 0, and standard output holds nothing but the
    // JSON, so it can still be redirected to a file.
    EXPECT_EQ(read.exitStatus, 0) << ::testing::PrintToString(read);
    EXPECT_TRUE(nlohmann::json::parse(read.out).is_object());
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // error output begins with the warning.
    EXPECT_EQ(read.err.rfind("zarqctl: warning: ", 0), 0u) << read.err;
    // The same settings without the stray bit, which is what a write of the printed JSON would
    // store. The warning has to show these bytes, not the ones read.
    const ConfigBlock written = EncodeUnifiedBlock(settings);
    EXPECT_NE(read.err.find(HexLine(Bytes(written.bytes.begin(), written.bytes.end()))),
              std::string::npos)
        << read.err;
}

// One refused file. The field text is searched for in the error line with its quotes, so \"mode\"
// does not match a message about \"inputs[3].mode\".
struct RefusedCase {
    const char* name;
    std::string json;  // the file
    std::string field; // what the message names
};

// Prints the name alone, which keeps files of up to a megabyte out of the test output.
void PrintTo(const RefusedCase& row, std::ostream* os) {
    *os << row.name;
}

// A valid file, changed in one place.
std::string Changed(const ConfigBlock& block, const std::function<void(nlohmann::json&)>& change) {
    // Dumping and parsing again gives a plain nlohmann::json for the callback, whatever JSON type
    // ConfigToJson returns. As the starting file is valid, a refusal can only come from the
    // change.
    nlohmann::json json = nlohmann::json::parse(ConfigToJson(block).dump());
    change(json);
    return json.dump();
}

// A callback that changes nothing yields a valid file, which the rows with two objects in one
// input use as a building block.
std::string Unified(const std::function<void(nlohmann::json&)>& change) {
    return Changed(UnifiedBlock(), change);
}

std::string PerChannel(const std::function<void(nlohmann::json&)>& change) {
    return Changed(PerChannelBlock(), change);
}

class RefusedFile : public ZarqctlTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each wrong field is named, and the device sees nothing: not even the port is opened.
TEST_P(RefusedFile, NamesTheFieldAndWritesNothing) {
    // The unit is there and would answer, so an empty frame list shows that zarqctl stopped by
    // itself, before even a probe.
    ZarqDevice& device = m_ports.Add(1);
    const ChildResult result = Zarqctl({"--port", "COM1", "config", "write", "-"}, GetParam().json);
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(IsOneErrorLine(result.err)) << result.err.substr(0, 200);
    EXPECT_NE(result.err.find(GetParam().field), std::string::npos) << result.err.substr(0, 200);
    // However large the file's tokens, the message stays a line a person reads.
    EXPECT_LT(result.err.size(), 500u);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(device.Frames().empty());
}

using Json = nlohmann::json;

// The ending both wrong-form messages share, expected word for word. A std::string, so that + can
// join it to the literals in front.
const std::string kFormsNeed =
    "a \"unified\" file needs form, baud, device_id, rs485, mp3, spare, mode, play and "
    "stop_on_open; a \"per-channel\" file needs form, baud, device_id, rs485, mp3, spare and "
    "inputs (16 objects of mode, play and stop_on_open); nothing written";

// Numbers are checked by type as well as by range: 7.0 is refused as a device ID although its
// value would fit, and the dump keeps it as 7.0. Long tokens are cut to 40 characters in the
// message: a field name shows 40 x, while an unclosed string shows its opening quote and 39 x.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedFile,
    ::testing::Values(
        RefusedCase{"NotJson", "{\"form\": \"unified\",", "not JSON"},
        RefusedCase{"NotAnObject", "[1, 2]", "JSON object"}, RefusedCase{"Empty", "", "not JSON"},
        RefusedCase{"FormMissing", Unified([](Json& j) { j.erase("form"); }), "\"form\""},
        RefusedCase{"FormUnknown", Unified([](Json& j) { j["form"] = "mixed"; }), "\"form\""},
        RefusedCase{"BaudNotInTheTable", Unified([](Json& j) { j["baud"] = 1200; }), "\"baud\""},
        RefusedCase{"BaudAsText", Unified([](Json& j) { j["baud"] = "9600"; }), "\"baud\""},
        RefusedCase{"BaudWithFraction", Unified([](Json& j) { j["baud"] = 9600.5; }), "\"baud\""},
        RefusedCase{"BaudNull", Unified([](Json& j) { j["baud"] = nullptr; }), "\"baud\""},
        RefusedCase{"DeviceId256", Unified([](Json& j) { j["device_id"] = 256; }), "\"device_id\""},
        RefusedCase{"DeviceIdNegative", Unified([](Json& j) { j["device_id"] = -1; }),
                    "\"device_id\""},
        RefusedCase{"DeviceIdHuge", Unified([](Json& j) { j["device_id"] = 1e30; }),
                    "\"device_id\""},
        RefusedCase{"DeviceIdAsText", Unified([](Json& j) { j["device_id"] = "7"; }),
                    "\"device_id\""},
        RefusedCase{"DeviceIdFloat", Unified([](Json& j) { j["device_id"] = 7.0; }),
                    "\"device_id\""},
        RefusedCase{"DeviceIdMissing", Unified([](Json& j) { j.erase("device_id"); }),
                    "\"device_id\""},
        RefusedCase{"ModeUnknown", Unified([](Json& j) { j["mode"] = "sometimes"; }), "\"mode\""},
        RefusedCase{"ModeAsNumber", Unified([](Json& j) { j["mode"] = 0; }), "\"mode\""},
        RefusedCase{"PlayUnknown", Unified([](Json& j) { j["play"] = "shuffle"; }), "\"play\""},
        RefusedCase{"StopOnOpenAsNumber", Unified([](Json& j) { j["stop_on_open"] = 1; }),
                    "\"stop_on_open\""},
        RefusedCase{"SwitchAsText", Unified([](Json& j) { j["rs485"] = "true"; }), "\"rs485\""},
        RefusedCase{"SwitchMissing", Unified([](Json& j) { j.erase("spare"); }), "\"spare\""},
        RefusedCase{"UnknownField", Unified([](Json& j) { j["colour"] = "red"; }), "\"colour\""},
        // A field of the other form: which form has it, and what each form needs.
        RefusedCase{"InputsInTheUnifiedForm", Unified([](Json& j) { j["inputs"] = Json::array(); }),
                    "field \"inputs\" belongs to the per-channel form, but \"form\" is "
                    "\"unified\"; " +
                        kFormsNeed},
        RefusedCase{"ModeInThePerChannelForm",
                    PerChannel([](Json& j) { j["mode"] = "close-once"; }),
                    "field \"mode\" belongs to the unified form, but \"form\" is "
                    "\"per-channel\"; " +
                        kFormsNeed},
        RefusedCase{"FifteenInputs", PerChannel([](Json& j) { j["inputs"].erase(15); }),
                    "\"inputs\""},
        RefusedCase{"InputNotAnObject", PerChannel([](Json& j) { j["inputs"][4] = 3; }),
                    "\"inputs[4]\""},
        RefusedCase{"InputModeOnlyUnifiedHas",
                    PerChannel([](Json& j) { j["inputs"][3]["mode"] = "binary-high"; }),
                    "\"inputs[3].mode\""},
        RefusedCase{"InputPlayMissing", PerChannel([](Json& j) { j["inputs"][15].erase("play"); }),
                    "\"inputs[15].play\""},
        RefusedCase{"InputUnknownField", PerChannel([](Json& j) { j["inputs"][0]["volume"] = 3; }),
                    "\"inputs[0].volume\""},
        RefusedCase{"NumberOutOfRange", "{\"form\": \"unified\", \"colour\": [1e400]}",
                    "not JSON"},
        RefusedCase{"NestedFarTooDeep", std::string(47600, '[') + std::string(47600, ']'),
                    "nested deeper"},
        RefusedCase{"NulThenAnotherObject",
                    Unified([](Json&) {}) + std::string(1, '\0') + Unified([](Json&) {}),
                    "NUL byte"},
        RefusedCase{"TwoObjects", Unified([](Json&) {}) + Unified([](Json&) {}), "not JSON"},
        // Many fields are refused before they are parsed: ordered objects grow slow with them.
        RefusedCase{"EightyThousandUnknownFields",
                    [] {
                        // Builds the fields f0 to f79999 after \"form\". The expected message is
                        // the one about more than 64 fields, not the one about an unknown field,
                        // so the count has to be checked first.
                        std::string json = "{\"form\": \"unified\"";
                        for (int n = 0; n < 80'000; ++n)
                            json += ", \"f" + std::to_string(n) + "\": 1";
                        return json + "}";
                    }(),
                    "an object with more than 64 fields"},
        RefusedCase{"MegabyteFieldName",
                    "{\"form\": \"unified\", \"" + std::string(1'000'000, 'x') + "\": 1}",
                    "\"" + std::string(40, 'x') + "...\""},
        RefusedCase{"MegabyteStringNeverClosed",
                    "{\"form\": \"" + std::string(1'000'000, 'x'),
                    "last read: '\"" + std::string(39, 'x') + "...'"},
        RefusedCase{"FieldTwice",
                    "{\"form\": \"unified\", \"baud\": 9600, \"baud\": 4800, \"device_id\": 1, "
                    "\"mode\": \"close-once\", \"play\": \"queue\", \"stop_on_open\": false, "
                    "\"rs485\": false, \"mp3\": false, \"spare\": false}",
                    "\"baud\""}),
    [](const auto& row) { return std::string(row.param.name); });

// A file that is no regular file (a FIFO nobody writes, a terminal) is refused at once,
// not read for ever.
// A file as Windows PowerShell 5.1 writes `config read > site.json` (UTF-16LE with its mark),
// or as Notepad saves it (UTF-8 with its mark): written as the same configuration.
TEST_F(ZarqctlTest, WriteTakesTheFilesWindowsToolsWrite) {
    ZarqOptions options;
    options.storedConfig = UnifiedBlock();
    m_ports.Add(1, options);
    // A second unit, so that the file read from the first one is written to a unit that does not
    // hold it yet.
    ZarqDevice& target = m_ports.Add(2);
    const ChildResult read = Zarqctl({"--port", "COM1", "config", "read"});
    ASSERT_EQ(read.exitStatus, 0) << ::testing::PrintToString(read);
    // FF FE is the byte order mark of little-endian UTF-16. An ASCII character then is its own
    // byte followed by a zero byte, so an opening brace becomes 7B 00.
    std::string utf16le = "\xFF\xFE";
    for (const char c : read.out) // the JSON zarqctl prints is ASCII
        utf16le += std::string{c, '\0'};
    for (const std::string& bytes : {utf16le, "\xEF\xBB\xBF" + read.out}) {
        // Puts another block back before each pass; otherwise the second file could pass on what
        // the first one had stored.
        target.SetStoredConfig(PerChannelBlock());
        const std::string file = (m_ports.Dir() / "site.json").string();
        std::ofstream(file, std::ios::binary) << bytes;
        const ChildResult write = Zarqctl({"--port", "COM2", "config", "write", file});
        EXPECT_EQ(write.exitStatus, 0) << ::testing::PrintToString(write);
        EXPECT_EQ(target.StoredConfig(), UnifiedBlock());
    }
}

TEST_F(ZarqctlTest, WriteRefusesWhatIsNoRegularFile) {
    ZarqDevice& device = m_ports.Add(1);
    const std::filesystem::path fifo = m_ports.Dir() / "profile.json";
    // Without the FIFO the file would merely be missing, and the refusal would have another
    // reason. Nobody opens its writing end, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ChildResult result = Zarqctl({"--port", "COM1", "config", "write", fifo.string()});
    EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(result);
    EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
    // The file is refused before the unit hears anything, just as a file with wrong content is.
    EXPECT_TRUE(device.Frames().empty());
}

} // namespace
