#pragma once
// The string table.

#include <string_view>

inline constexpr int IDS_ABOUTBOX = 101;

// The translation context of the table's texts.
inline constexpr char kStringTableContext[] = "StringTable";

// The UTF-8 source text of string `id`; empty when the table has none.
std::string_view LoadStringResource(int id);
