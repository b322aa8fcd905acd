#include "profile/config_json.h"

#include "protocol/hex_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <set>
#include <span>
#include <vector>

namespace {

constexpr int kNoMode = static_cast<int>(InputMode::None);
static_assert(kInputModeKeywords.size() == kNoMode + 1 && kUnifiedModeCount == kNoMode);

constexpr std::string_view kUnified = "unified";
constexpr std::string_view kPerChannel = "per-channel";

// Fields every form has, and those of one form.
constexpr std::array<std::string_view, 6> kCommonFields{"form",  "baud", "device_id",
                                                        "rs485", "mp3",  "spare"};
// Fields a file may hold for reference, which are not read: the block's bytes, and what
// config read adds on a line that echoes.
constexpr std::array<std::string_view, 2> kReferenceFields{"block", "line_echoes"};
constexpr std::array<std::string_view, 3> kInputFields{"mode", "play", "stop_on_open"};
constexpr std::array<std::string_view, 1> kChannelFields{"inputs"};

// Text from the file as a message shows it, on one line: control characters written as
// JSON writes them ("\n", "\u001b"), then at most 40 bytes, cut before a character's
// continuation bytes, so that a huge token does not fill the message.
std::string Cut(std::string_view raw) {
    constexpr std::size_t kLongest = 40;
    std::string text;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\r')
            text += "\\r";
        else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            text += escaped;
        } else
            text += c;
    }
    if (text.size() <= kLongest)
        return text;
    std::size_t end = kLongest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

std::string ValueText(const Json& value) {
    return Cut(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string Joined(std::span<const std::string_view> names) {
    std::string text;
    for (const std::string_view name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

bool Contains(std::span<const std::string_view> names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

// What a file of each form must hold, for a field of the other form: which form it belongs
// to is the likely mistake, so both are spelled out.
std::string FormsNeed() {
    const std::string fields = Joined(kCommonFields);
    return "a \"" + std::string(kUnified) + "\" file needs " + fields + ", " +
           Joined(std::span(kInputFields).first(kInputFields.size() - 1)) + " and " +
           std::string(kInputFields.back()) + "; a \"" + std::string(kPerChannel) +
           "\" file needs " + fields + " and " + std::string(kChannelFields.front()) + " (" +
           std::to_string(kInputCount) + " objects of " +
           Joined(std::span(kInputFields).first(kInputFields.size() - 1)) + " and " +
           std::string(kInputFields.back()) + ")";
}

// The fields of one JSON object; messages name a field by its path, "inputs[3].mode".
class Fields {
public:
    Fields(const Json& object, std::string path, std::string& error)
        : m_object(object), m_path(std::move(path)), m_error(error) {}

    // False, with the message, when the object has a field that is not in `known`;
    // `otherForm` are those that belong to the form `other`, not to this one, `form`.
    bool OnlyKnown(std::span<const std::string_view> known,
                   std::span<const std::string_view> otherForm = {}, std::string_view form = {},
                   std::string_view other = {}) {
        for (const auto& [key, value] : m_object.items()) {
            if (Contains(known, key))
                continue;
            if (Contains(otherForm, key))
                return Refuse("field " + Name(key) + " belongs to the " + std::string(other) +
                              " form, but \"form\" is \"" + std::string(form) + "\"; " +
                              FormsNeed());
            return Refuse("unknown field " + Name(key));
        }
        return true;
    }

    bool Bool(std::string_view key, bool& out) {
        const Json* value = Get(key);
        if (value == nullptr)
            return false;
        if (!value->is_boolean())
            return Refuse("field " + Name(key) + " must be true or false, not " +
                          ValueText(*value));
        out = value->get<bool>();
        return true;
    }

    // A whole number from `min` to `max` (no fraction, no text).
    bool Integer(std::string_view key, long long min, long long max, std::string_view mustBe,
                 long long& out) {
        const Json* value = Get(key);
        if (value == nullptr)
            return false;
        bool inRange = false;
        if (value->is_number_unsigned()) {
            const auto number = value->get<unsigned long long>();
            inRange = number <= static_cast<unsigned long long>(max) &&
                      static_cast<long long>(number) >= min;
            out = static_cast<long long>(number);
        } else if (value->is_number_integer()) {
            out = value->get<long long>();
            inRange = out >= min && out <= max;
        }
        if (!inRange)
            return Refuse("field " + Name(key) + " must be " + std::string(mustBe) + ", not " +
                          ValueText(*value));
        return true;
    }

    // One of `names` (those that `allowed` lets through); its index.
    template <class Allowed>
    bool Choice(std::string_view key, std::span<const std::string_view> names, Allowed allowed,
                std::size_t& index) {
        const Json* value = Get(key);
        if (value == nullptr)
            return false;
        std::vector<std::string_view> offered;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (allowed(i))
                offered.push_back(names[i]);
        const auto name = value->is_string() ? value->get<std::string>() : std::string();
        const auto found = std::ranges::find(names, name);
        if (found == names.end() || !allowed(static_cast<std::size_t>(found - names.begin())))
            return Refuse("field " + Name(key) + " must be one of " + Joined(offered) + ", not " +
                          ValueText(*value));
        index = static_cast<std::size_t>(found - names.begin());
        return true;
    }

    const Json* Get(std::string_view key) {
        const auto field = m_object.find(key);
        if (field == m_object.end()) {
            Refuse("missing field " + Name(key));
            return nullptr;
        }
        return &*field;
    }

    bool Refuse(std::string message) {
        m_error = std::move(message);
        return false;
    }

private:
    std::string Name(std::string_view key) const {
        return "\"" + (m_path.empty() ? "" : m_path + ".") + Cut(key) + "\"";
    }

    const Json& m_object;
    std::string m_path;
    std::string& m_error;
};

// Mode, play control and stop-on-open of one input, or of all of them in the unified form.
bool ReadInput(Fields& fields, int modeCount, ChannelInput& input) {
    std::size_t mode = 0;
    std::size_t play = 0;
    const auto modeOfForm = [modeCount](std::size_t i) {
        return static_cast<int>(i) < modeCount || static_cast<int>(i) == kNoMode;
    };
    if (!fields.Choice("mode", kInputModeKeywords, modeOfForm, mode) ||
        !fields.Choice(
            "play", kPlayControlKeywords, [](std::size_t) { return true; }, play) ||
        !fields.Bool("stop_on_open", input.stopOnOpen))
        return false;
    input.mode = static_cast<InputMode>(mode);
    input.playControl = static_cast<PlayControl>(play);
    return true;
}

Json InputJson(InputMode mode, PlayControl play, bool stopOnOpen) {
    return {
        {"mode", kInputModeKeywords[static_cast<std::size_t>(mode) & 0x0F]},
        {"play", kPlayControlKeywords[std::min<std::size_t>(static_cast<std::size_t>(play), 2)]},
        {"stop_on_open", stopOnOpen}};
}

// Rate, device ID and switches, which both forms carry alike.
template <class Settings> bool ReadCommon(Fields& fields, Settings& settings) {
    long long rate = 0;
    long long deviceId = 0;
    const std::string rates = "one of " + TableRates();
    if (!fields.Integer("baud", 0, INT_MAX, rates, rate))
        return false;
    const std::optional<uint8_t> code = BaudCodeFromRate(static_cast<int>(rate));
    if (!code)
        return fields.Refuse("field \"baud\" must be " + rates + ", not " + std::to_string(rate));
    if (!fields.Integer("device_id", 0, 0xFF, "a whole number from 0 to 255", deviceId))
        return false;
    settings.baudCode = *code;
    settings.deviceId = static_cast<uint8_t>(deviceId);
    return fields.Bool("rs485", settings.rs485Flag) && fields.Bool("mp3", settings.mp3Flag) &&
           fields.Bool("spare", settings.spareFlag);
}

template <class Settings>
void PutHead(Json& json, std::string_view form, const Settings& settings) {
    json["form"] = form;
    const std::optional<int> rate = RateFromBaudCode(settings.baudCode);
    json["baud"] = rate ? Json(*rate) : Json();
    json["device_id"] = settings.deviceId;
}

template <class Settings>
void PutTail(Json& json, const Settings& settings, const ConfigBlock& block) {
    json["rs485"] = settings.rs485Flag;
    json["mp3"] = settings.mp3Flag;
    json["spare"] = settings.spareFlag;
    json["block"] = HexLine(Bytes(block.bytes.begin(), block.bytes.end()));
}

std::optional<ConfigBlock> UnifiedFromJson(const Json& json, std::string& error) {
    Fields fields(json, "", error);
    std::vector<std::string_view> known(kCommonFields.begin(), kCommonFields.end());
    known.insert(known.end(), kReferenceFields.begin(), kReferenceFields.end());
    known.insert(known.end(), kInputFields.begin(), kInputFields.end());
    UnifiedSettings settings;
    ChannelInput all;
    if (!fields.OnlyKnown(known, kChannelFields, kUnified, kPerChannel) ||
        !ReadCommon(fields, settings) || !ReadInput(fields, kUnifiedModeCount, all))
        return std::nullopt;
    settings.inputMode = all.mode;
    settings.playControl = all.playControl;
    settings.stopOnOpen = all.stopOnOpen;
    return EncodeUnifiedBlock(settings);
}

std::optional<ConfigBlock> ChannelFromJson(const Json& json, std::string& error) {
    Fields fields(json, "", error);
    std::vector<std::string_view> known(kCommonFields.begin(), kCommonFields.end());
    known.insert(known.end(), kReferenceFields.begin(), kReferenceFields.end());
    known.insert(known.end(), kChannelFields.begin(), kChannelFields.end());
    ChannelSettings settings;
    if (!fields.OnlyKnown(known, kInputFields, kPerChannel, kUnified) ||
        !ReadCommon(fields, settings))
        return std::nullopt;
    const Json* inputs = fields.Get("inputs");
    if (inputs == nullptr)
        return std::nullopt;
    if (!inputs->is_array() || inputs->size() != kInputCount) {
        fields.Refuse("field \"inputs\" must be an array of 16 inputs, not " + ValueText(*inputs));
        return std::nullopt;
    }
    for (std::size_t n = 0; n < settings.inputs.size(); ++n) {
        const Json& input = (*inputs)[n];
        const std::string path = "inputs[" + std::to_string(n) + "]";
        Fields inputFields(input, path, error);
        if (!input.is_object()) {
            inputFields.Refuse("field \"" + path + "\" must be an object, not " + ValueText(input));
            return std::nullopt;
        }
        if (!inputFields.OnlyKnown(kInputFields) ||
            !ReadInput(inputFields, kChannelModeCount, settings.inputs[n]))
            return std::nullopt;
    }
    return EncodeChannelBlock(settings);
}

// A configuration nests three levels deep (object, "inputs", input); far deeper text is no
// configuration and would only cost stack in the parser and its values.
constexpr int kDeepestNesting = 16;
// More fields than any object of a configuration has by far: the parser's ordered objects
// grow slow with many, so a file with more is refused before it parses.
constexpr std::size_t kMostFieldsInAnObject = 64;

// False, with the message, for text the parser must not see: a NUL byte (which the parser
// takes for the end, ignoring what follows) or nesting deeper than kDeepestNesting. One pass,
// no recursion, whatever the input.
bool FitForParsing(std::string_view text, std::string& error) {
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "not JSON: a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::vector<std::size_t> fields; // the colons so far of each open object or array
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kDeepestNesting) {
                error = "nested deeper than " + std::to_string(kDeepestNesting) +
                        " levels, no configuration";
                return false;
            }
            fields.push_back(0);
        } else if (c == '}' || c == ']') {
            --depth;
            if (!fields.empty())
                fields.pop_back();
        } else if (c == ':' && !fields.empty() && ++fields.back() > kMostFieldsInAnObject) {
            error = "an object with more than " + std::to_string(kMostFieldsInAnObject) +
                    " fields, no configuration";
            return false;
        }
    }
    return true;
}

// "[json.exception.parse_error.101] parse error at line 1, ..." without the tag, and with
// the token it quotes ("last read: '...'") cut.
std::string WithoutTag(std::string_view what) {
    const std::size_t tagEnd = what.find("] ");
    std::string text(tagEnd == std::string_view::npos ? what : what.substr(tagEnd + 2));
    constexpr std::string_view kLastRead = "last read: '";
    const std::size_t from = text.find(kLastRead);
    if (from == std::string::npos)
        return text;
    const std::size_t start = from + kLastRead.size();
    const std::size_t end =
        text.find("'", start) == std::string::npos ? text.size() : text.rfind('\'');
    return text.substr(0, start) + Cut(text.substr(start, end - start)) + text.substr(end);
}

// Parses `text`; a key that an object holds twice would leave one of its values unread.
std::optional<Json> ParseJson(std::string_view text, std::string& error) {
    if (!FitForParsing(text, error))
        return std::nullopt;
    std::vector<std::set<std::string>> openObjects;
    std::string repeated;
    const Json::parser_callback_t notice = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start)
            openObjects.emplace_back();
        else if (event == Json::parse_event_t::object_end && !openObjects.empty())
            openObjects.pop_back();
        else if (event == Json::parse_event_t::key && !openObjects.empty() &&
                 !openObjects.back().insert(parsed.get<std::string>()).second && repeated.empty())
            repeated = parsed.get<std::string>();
        return true;
    };
    try {
        Json json = Json::parse(text.begin(), text.end(), notice);
        if (!repeated.empty()) {
            error = "field \"" + Cut(repeated) + "\" appears twice";
            return std::nullopt;
        }
        return json;
    } catch (const Json::exception& fault) {
        // Syntax, a number out of range ("1e400"), invalid UTF-8: all a refusal of the file.
        error = "not JSON: " + WithoutTag(fault.what());
        return std::nullopt;
    }
}

} // namespace

Json ConfigToJson(const ConfigBlock& block) {
    Json json;
    if (IsUnifiedBlock(block)) {
        const UnifiedSettings settings = DecodeUnifiedBlock(block);
        PutHead(json, kUnified, settings);
        const Json all = InputJson(settings.inputMode, settings.playControl, settings.stopOnOpen);
        for (const auto& [key, value] : all.items())
            json[key] = value;
        PutTail(json, settings, block);
        return json;
    }
    const ChannelSettings settings = DecodeChannelBlock(block);
    PutHead(json, kPerChannel, settings);
    Json inputs = Json::array();
    for (const ChannelInput& input : settings.inputs)
        inputs.push_back(InputJson(input.mode, input.playControl, input.stopOnOpen));
    json["inputs"] = inputs;
    PutTail(json, settings, block);
    return json;
}

std::string TableRates() {
    std::string text;
    for (const BaudEntry& entry : kBaudTable)
        text += (text.empty() ? "" : ", ") + std::to_string(entry.rate);
    return text;
}

std::optional<ConfigBlock> ConfigFromJsonText(std::string_view text, std::string& error) {
    const std::optional<Json> json = ParseJson(text, error);
    if (!json)
        return std::nullopt;
    if (!json->is_object()) {
        error = "the configuration must be a JSON object, not " + ValueText(*json);
        return std::nullopt;
    }
    Fields fields(*json, "", error);
    std::size_t form = 0;
    constexpr std::array<std::string_view, 2> kForms{kUnified, kPerChannel};
    if (!fields.Choice(
            "form", kForms, [](std::size_t) { return true; }, form))
        return std::nullopt;
    return form == 0 ? UnifiedFromJson(*json, error) : ChannelFromJson(*json, error);
}
