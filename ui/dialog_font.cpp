#include "ui/dialog_font.h"

#include "ui/song_faces.h"

QFont DialogFont() {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"), SongFaces());
        return true;
    }();
    (void)substituted;
    return QFont(QStringLiteral("宋体"), 9);
}
