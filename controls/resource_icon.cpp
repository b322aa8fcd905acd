#include "controls/resource_icon.h"

#include <QImageReader>

namespace {

QString ResourcePath(unsigned id) {
    return QStringLiteral(":/icons/%1.png").arg(id & 0xFFFF);
}

} // namespace

// Read as PNG, the format never probed: probing loads every image format plugin (and with
// them Qt Svg) to ask each.
QPixmap RenderResourceIcon(unsigned id, int cx, int cy) {
    QImageReader png(ResourcePath(id), "png");
    png.setAutoDetectImageFormat(false);
    if (cx > 0 && cy > 0)
        png.setScaledSize(QSize(cx, cy));
    return QPixmap::fromImage(png.read());
}

QIcon ResourceIcon(unsigned id) {
    return QIcon(RenderResourceIcon(id, 0, 0));
}
