// Build-time tool: renders an SVG icon as a square PNG of the given size, as a Windows
// icon holding one PNG image of each given size, or as a 24-bit bitmap of WIDTH x HEIGHT on
// white with the icon's top-left corner at X, Y (the installer's pages), so that only the SVG
// artwork is kept in the repository.
//   orvantis_render_icon IN.svg SIZE OUT.png
//   orvantis_render_icon IN.svg SIZE,SIZE,... OUT.ico
//   orvantis_render_icon IN.svg SIZE OUT.bmp WIDTH,HEIGHT,X,Y

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// The numbers of a comma-separated list, each from `smallest` to `largest`; empty for any
// other text.
std::vector<int> ParseSizes(std::string_view text, int smallest, int largest) {
    std::vector<int> sizes;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        int size = 0;
        const auto [end, fault] = std::from_chars(item.data(), item.data() + item.size(), size);
        if (item.empty() || fault != std::errc{} || end != item.data() + item.size() ||
            size < smallest || size > largest)
            return {};
        sizes.push_back(size);
        if (comma == std::string_view::npos)
            return sizes;
        text.remove_prefix(comma + 1);
    }
}

QImage Render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The icon on a white canvas, for a page of the installer (which shows 24-bit bitmaps).
QImage OnCanvas(const QImage& icon, const std::vector<int>& canvas) {
    QImage image(canvas[0], canvas[1], QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(canvas[2], canvas[3], icon);
    painter.end();
    return image;
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void PutLe(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An ICO file: its header, one directory entry per image, then the PNG images (Windows
// reads PNG-compressed icon images of every size).
QByteArray Ico(const std::vector<QByteArray>& pngs, const std::vector<int>& sizes) {
    QByteArray out;
    PutLe(out, 0, 2);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(pngs.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const std::uint32_t side = sizes[i] == 256 ? 0 : static_cast<std::uint32_t>(sizes[i]);
        PutLe(out, side, 1);
        PutLe(out, side, 1);
        PutLe(out, 0, 2);  // no palette, reserved
        PutLe(out, 1, 2);  // planes
        PutLe(out, 32, 2); // bits per pixel
        PutLe(out, static_cast<std::uint32_t>(pngs[i].size()), 4);
        PutLe(out, offset, 4);
        offset += static_cast<std::uint32_t>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.append(png);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const QString out = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    const bool ico = out.endsWith(QStringLiteral(".ico"));
    const bool bmp = out.endsWith(QStringLiteral(".bmp"));
    if (argc != (bmp ? 5 : 4)) {
        std::fputs("usage: orvantis_render_icon IN.svg SIZE OUT.png\n"
                   "       orvantis_render_icon IN.svg SIZE,SIZE,... OUT.ico\n"
                   "       orvantis_render_icon IN.svg SIZE OUT.bmp WIDTH,HEIGHT,X,Y\n",
                   stderr);
        return 2;
    }
    // An icon directory entry holds sides up to 256.
    const std::vector<int> sizes = ParseSizes(argv[2], 1, ico ? 256 : 4096);
    if (sizes.empty() || (!ico && sizes.size() != 1)) {
        std::fprintf(stderr, "orvantis_render_icon: bad size '%s'\n", argv[2]);
        return 2;
    }
    std::vector<int> canvas;
    if (bmp) {
        canvas = ParseSizes(argv[4], 0, 4096);
        if (canvas.size() != 4 || canvas[0] < 1 || canvas[1] < 1) {
            std::fprintf(stderr, "orvantis_render_icon: bad canvas '%s'\n", argv[4]);
            return 2;
        }
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "orvantis_render_icon: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::vector<QByteArray> pngs;
    for (const int size : sizes)
        pngs.push_back(Encoded(Render(renderer, size), "PNG"));
    QFile file(out);
    const QByteArray bytes = ico   ? Ico(pngs, sizes)
                             : bmp ? Encoded(OnCanvas(Render(renderer, sizes.front()), canvas), "BMP")
                                   : pngs.front();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "orvantis_render_icon: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
