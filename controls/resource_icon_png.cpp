/*
 * Reads a numbered icon from its PNG resource, either as a pixmap at a requested size or as a
 * QIcon over the path.
 */
#include "controls/resource_icon.h"

#include <QImageReader>

namespace {

QString ResourcePath(unsigned id) {
    return QStringLiteral(":/icons/%1.png").arg(id & 0xFFFF);
}

} // namespace

QPixmap RenderResourceIcon(unsigned id, int cx, int cy) {
    QImageReader png(ResourcePath(id));
    if (cx > 0 && cy > 0)
        png.setScaledSize(QSize(cx, cy));
    return QPixmap::fromImage(png.read());
}

QIcon ResourceIcon(unsigned id) {
    return QIcon(ResourcePath(id));
}
