#include "ui/dialog_font.h"
#include <QStringList>

QFont DialogFont() {
    // Fontconfig knows no "宋体"; AR PL UMing is a Song (Ming) face, WenQuanYi the fallback.
    static const bool substituted = [] {
        QFont::insertSubstitutions(
            QStringLiteral("宋体"),
            QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
        return true;
    }();
    (void)substituted;
    return QFont(QStringLiteral("宋体"), 9);
}
