/*
 * Turns a saved configuration into a block with its form, and a block back into file text. The
 * readers are layered: the path reader opens the stream, the stream reader collects its bytes, and
 * the byte reader converts them to UTF-8 and parses the JSON. A failure before the bytes are
 * complete sets the unreadable flag, refused content clears it, and ProfileErrorText words its
 * message by that flag.
 */
#include "profile/config_profile.h"

#include "profile/config_json.h"
#include "profile/text_encoding.h"

namespace {

// A configuration is well under a kilobyte; anything far larger is no configuration file.
constexpr std::size_t kLargestFile = 1 << 20;

std::optional<ConfigProfile> Unreadable(ProfileError& error, std::string reason) {
    error = {true, std::move(reason)};
    return std::nullopt;
}

} // namespace

ConfigForm FormOf(const ConfigBlock& block) {
    return IsUnifiedBlock(block) ? ConfigForm::Unified : ConfigForm::PerChannel;
}

std::string_view FormName(ConfigForm form) {
    return form == ConfigForm::Unified ? "unified" : "per-channel";
}

std::string ProfileErrorText(const ProfileError& error, std::string_view name) {
    return (error.unreadable ? "cannot read " : "") + std::string(name) + ": " + error.reason;
}

std::optional<ConfigProfile> ConfigFromProfileBytes(std::string_view bytes, ProfileError& error) {
    std::string reason;
    // Both steps share one reason: a failed conversion skips the parser, so its message reaches
    // the caller unchanged.
    const std::optional<std::string> utf8 = TextAsUtf8(bytes, reason);
    std::optional<ConfigBlock> block;
    if (utf8)
        block = ConfigFromJsonText(*utf8, reason);
    if (!block) {
        error = {false, reason};
        return std::nullopt;
    }
    return ConfigProfile{*block, FormOf(*block)};
}

std::optional<ConfigProfile> ReadConfigProfile(std::FILE* stream, ProfileError& error) {
    std::string reason;
    const std::optional<std::string> bytes =
        ReadStream(stream, kLargestFile, "larger than 1 MiB, no configuration", reason);
    if (!bytes)
        return Unreadable(error, reason);
    return ConfigFromProfileBytes(*bytes, error);
}

std::optional<ConfigProfile> LoadConfigProfile(const std::string& path, ProfileError& error) {
    std::string reason;
    std::FILE* stream = OpenTextFile(path, reason);
    if (stream == nullptr)
        return Unreadable(error, reason);
    // ReadConfigProfile leaves the stream open, so it is closed here for success and failure
    // alike.
    std::optional<ConfigProfile> profile = ReadConfigProfile(stream, error);
    std::fclose(stream);
    return profile;
}

std::string ConfigProfileText(const ConfigBlock& block) {
    // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler
    // would throw.
    return ConfigToJson(block).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

ConfigBlock WithDeviceId(ConfigBlock block, uint8_t deviceId) {
    // The ID counts in the block sum, so sealing has to follow the change.
    block.bytes[kDeviceId] = deviceId;
    SealConfigBlock(block);
    return block;
}
