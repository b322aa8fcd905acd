/*
 * Turns both blocks into JSON and walks the two trees together, collecting a line for each leaf
 * that differs; the raw bytes are quoted only when that walk finds nothing.
 */
#include "profile/config_difference.h"

#include "profile/config_json.h"

#include <vector>

namespace {

constexpr const char* kBlockField = "block";

std::string Value(const Json& value) {
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Compare(const Json& written, const Json& read, const std::string& path,
             std::vector<std::string>& differences) {
    if (written.is_object() && read.is_object()) {
        for (const auto& [key, value] : written.items()) {
            const auto other = read.find(key);
            // The bytes differ whenever the blocks do: compared here, they would keep the list
            // from ever being empty, and the fallback in ConfigDifference needs it empty.
            if (key != kBlockField && other != read.end())
                Compare(value, *other, path.empty() ? key : path + "." + key, differences);
        }
        return;
    }
    // The path grows on the way down: "inputs", "inputs[3]", "inputs[3].mode". Arrays of unequal
    // length fall through and are reported whole.
    if (written.is_array() && read.is_array() && written.size() == read.size()) {
        for (std::size_t i = 0; i < written.size(); ++i)
            Compare(written[i], read[i], path + "[" + std::to_string(i) + "]", differences);
        return;
    }
    if (written != read)
        differences.push_back(path + ": wrote " + Value(written) + ", read " + Value(read));
}

} // namespace

std::string ConfigDifference(const ConfigBlock& written, const ConfigBlock& read) {
    const Json writtenJson = ConfigToJson(written);
    const Json readJson = ConfigToJson(read);
    std::vector<std::string> differences;
    Compare(writtenJson, readJson, "", differences);
    // Equal blocks get here too, so a non-empty text does not prove a difference.
    if (differences.empty())
        differences.push_back(std::string(kBlockField) + ": wrote " +
                              writtenJson[kBlockField].get<std::string>() + ", read " +
                              readJson[kBlockField].get<std::string>());
    std::string text;
    for (const std::string& difference : differences)
        text += (text.empty() ? "" : "; ") + difference;
    return text;
}
