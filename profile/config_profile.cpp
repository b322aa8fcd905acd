#include "profile/config_profile.h"

#include "link/host.h"
#include "profile/config_json.h"
#include "profile/text_encoding.h"

#include <cerrno>
#include <cstring>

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
    std::string bytes;
    char chunk[4096];
    std::size_t count = 0;
    while (bytes.size() <= kLargestFile && (count = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        bytes.append(chunk, count);
    if (std::ferror(stream) != 0)
        return Unreadable(error, std::strerror(errno));
    if (bytes.size() > kLargestFile)
        return Unreadable(error, "larger than 1 MiB, no configuration");
    return ConfigFromProfileBytes(bytes, error);
}

std::optional<ConfigProfile> LoadConfigProfile(const std::string& path, ProfileError& error) {
    std::FILE* stream = OpenReadFile(path);
    if (stream == nullptr)
        return Unreadable(error, errno == kNotARegularFile
                                     ? "not a regular file (a FIFO, a terminal or a device)"
                                     : std::strerror(errno));
    std::optional<ConfigProfile> profile = ReadConfigProfile(stream, error);
    std::fclose(stream);
    return profile;
}

std::string ConfigProfileText(const ConfigBlock& block) {
    return ConfigToJson(block).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

ConfigBlock WithDeviceId(ConfigBlock block, uint8_t deviceId) {
    block.bytes[kDeviceId] = deviceId;
    SealConfigBlock(block);
    return block;
}
