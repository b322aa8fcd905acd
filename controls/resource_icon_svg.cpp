/*
 * Draws a numbered icon from its SVG resource where one exists, and otherwise reads the PNG of the
 * same number.
 */
#include "controls/resource_icon.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString ResourceBase(unsigned id) {
    return QStringLiteral(":/icons/%1").arg(id & 0xFFFF);
}

} // namespace

QPixmap RenderResourceIcon(unsigned id, int cx, int cy) {
    const QString base = ResourceBase(id);
    QSize size(cx, cy);
    if (const QString svgPath = base + QStringLiteral(".svg"); QFile::exists(svgPath)) {
        QSvgRenderer svg(svgPath);
        // A size is empty when either side is zero or less, so 32 × 0 also takes the artwork's own
        // size.
        if (size.isEmpty())
            size = svg.defaultSize();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which would show wherever the artwork paints
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }
    QImageReader png(base + QStringLiteral(".png"));
    if (!size.isEmpty())
        png.setScaledSize(size);
    return QPixmap::fromImage(png.read());
}

QIcon ResourceIcon(unsigned id) {
    return QIcon(ResourceBase(id) + QStringLiteral(".svg"));
}
