#include "ui/dialog_font.h"

#include "ui/song_faces.h"

QFont DialogFont() {
    // The templates' "宋体" 9 pt. Qt takes each glyph from the first family that has it:
    // Latin runs from the Latin faces, Chinese from the Song face.
    QFont font;
    font.setFamilies(LatinFaces() + SongFaces());
    font.setPointSize(9);
    return font;
}
