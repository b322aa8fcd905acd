#pragma once
// The language the interface speaks: Chinese, in which its texts are written, or English.
// Qt-free, so that the choice is tested on its own.

#include <optional>
#include <string_view>

enum class UiLanguage { Chinese, English };

// The language asked for by the locale variables, each nullptr when unset. The first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty names the locale, as POSIX orders
// them ("zh_CN.UTF-8", "en_GB", "C"): Chinese for zh* and for the C and POSIX locales (also
// when none is set), English for every other language, which has no translation of its own.
UiLanguage LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// A Windows display language (a LANGID, as GetUserDefaultUILanguage gives it): Chinese for
// every Chinese one (zh-CN, zh-TW, zh-HK, ...), English for every other.
UiLanguage LanguageFromLangId(unsigned langId);

// The language this process's user asked for: on Linux LanguageFromLocale of the
// environment; on Windows, which sets no locale variables, the user's display language.
UiLanguage LanguageFromEnvironment();

// "zh" or "en", as --lang takes them; nothing for any other text.
std::optional<UiLanguage> LanguageFromName(std::string_view name);
