/*
 * Picks the interface language from the Windows user's display language.
 */
#include "app/language.h"

#include <windows.h>

UiLanguage LanguageFromEnvironment() {
    return LanguageFromLangId(GetUserDefaultUILanguage());
}
