#include "ui/song_faces.h"

// SimSun's own Latin glyphs, as Windows users know them.
QStringList LatinFaces() {
    return {};
}

// "宋体" is SimSun's Chinese name; Windows without the Chinese fonts has Microsoft YaHei.
// Wine offers the Linux faces, AR PL UMing among them.
QStringList SongFaces() {
    return {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
            QStringLiteral("Microsoft YaHei")};
}
