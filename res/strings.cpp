/*
 * Finds a text by its number in a constant table; an unknown number gives an empty view, and the
 * text returned is the untranslated source.
 */
#include "res/strings.h"

#include <QtGlobal>

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<int, std::string_view>, 1> kStrings{{
    {IDS_ABOUTBOX, QT_TRANSLATE_NOOP("StringTable", "关于 ORVANTIS(&A)...")},
}};
} // namespace

std::string_view LoadStringResource(int id) {
    for (const auto& [key, text] : kStrings)
        if (key == id)
            return text;
    return {};
}
