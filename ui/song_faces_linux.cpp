#include "ui/song_faces.h"

// The Song face's Latin glyphs are typewriter-like, "l" and "1" alike; DejaVu Sans comes
// with fontconfig (fonts-dejavu-core).
QStringList LatinFaces() {
    return {QStringLiteral("DejaVu Sans")};
}

// Fontconfig knows no "宋体"; AR PL UMing is a Song (Ming) face, WenQuanYi the fallback.
QStringList SongFaces() {
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")};
}
