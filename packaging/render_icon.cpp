// Build-time tool: renders an SVG icon as a square PNG of the given size, so that only the
// SVG artwork is kept in the repository.
//   orvantis_render_icon IN.svg SIZE OUT.png

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: orvantis_render_icon IN.svg SIZE OUT.png\n", stderr);
        return 2;
    }
    const std::string_view sizeText = argv[2];
    int size = 0;
    const auto [end, fault] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (fault != std::errc{} || end != sizeText.data() + sizeText.size() || size < 1 ||
        size > 4096) {
        std::fprintf(stderr, "orvantis_render_icon: bad size '%s'\n", argv[2]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "orvantis_render_icon: cannot read '%s'\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "orvantis_render_icon: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
