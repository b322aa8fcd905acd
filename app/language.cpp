/*
 * Turns locale names, a Windows language number or an option's text into one of the two interface
 * languages. Nothing is read from the system here and no state is kept: the caller passes in what
 * it found.
 */
#include "app/language.h"

namespace {

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// language[_territory][.codeset][@modifier]
std::string_view LanguagePart(std::string_view locale) {
    // Without a separator find_first_of gives npos and substr keeps the whole text, so "zh" and
    // "zh_CN.UTF-8" both give "zh".
    return locale.substr(0, locale.find_first_of("_.@"));
}

} // namespace

UiLanguage LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    if (!IsSet(chosen))
        return UiLanguage::Chinese;
    const std::string_view language = LanguagePart(chosen);
    if (language == "zh" || language == "C" || language == "POSIX")
        return UiLanguage::Chinese;
    return UiLanguage::English;
}

UiLanguage LanguageFromLangId(unsigned langId) {
    // The primary language is the low ten bits; LANG_CHINESE is 0x04 for every territory.
    constexpr unsigned kPrimaryLanguage = 0x3FF;
    constexpr unsigned kChinese = 0x04;
    // The territory bits drop out: 0x0804 & 0x3FF is 0x04, Chinese; 0x0409 gives 0x09, English.
    return (langId & kPrimaryLanguage) == kChinese ? UiLanguage::Chinese : UiLanguage::English;
}

std::optional<UiLanguage> LanguageFromName(std::string_view name) {
    if (name == "zh")
        return UiLanguage::Chinese;
    if (name == "en")
        return UiLanguage::English;
    return std::nullopt;
}
