#include "ui/song_faces.h"

// Fontconfig knows no "宋体"; AR PL UMing is a Song (Ming) face, WenQuanYi the fallback.
QStringList SongFaces() {
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")};
}
