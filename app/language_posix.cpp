/*
 * Picks the interface language from the locale variables of the process environment.
 */
#include "app/language.h"

#include <cstdlib>

UiLanguage LanguageFromEnvironment() {
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}
