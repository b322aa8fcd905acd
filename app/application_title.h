#pragma once
// The application's title: the caption of every message box, also of those shown before the
// window's application object exists.
inline constexpr char kApplicationTitle[] = "ORVANTIS";
