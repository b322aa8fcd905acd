// Build-time tool: renders an SVG icon as a square PNG of the given size, or as a Windows
// icon holding one PNG image of each given size, so that only the SVG artwork is kept in
// the repository.
//   orvantis_render_icon IN.svg SIZE OUT.png
//   orvantis_render_icon IN.svg SIZE,SIZE,... OUT.ico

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

// The sizes of a comma-separated list, each from 1 to `largest` px; empty for any other text.
std::vector<int> ParseSizes(std::string_view text, int largest) {
    std::vector<int> sizes;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        int size = 0;
        const auto [end, fault] = std::from_chars(item.data(), item.data() + item.size(), size);
        if (item.empty() || fault != std::errc{} || end != item.data() + item.size() ||
            size < 1 || size > largest)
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

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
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
    if (argc != 4) {
        std::fputs("usage: orvantis_render_icon IN.svg SIZE OUT.png\n"
                   "       orvantis_render_icon IN.svg SIZE,SIZE,... OUT.ico\n",
                   stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[3]);
    const bool ico = out.endsWith(QStringLiteral(".ico"));
    // An icon directory entry holds sides up to 256.
    const std::vector<int> sizes = ParseSizes(argv[2], ico ? 256 : 4096);
    if (sizes.empty() || (!ico && sizes.size() != 1)) {
        std::fprintf(stderr, "orvantis_render_icon: bad size '%s'\n", argv[2]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "orvantis_render_icon: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::vector<QByteArray> pngs;
    for (const int size : sizes)
        pngs.push_back(Png(Render(renderer, size)));
    QFile file(out);
    const QByteArray bytes = ico ? Ico(pngs, sizes) : pngs.front();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "orvantis_render_icon: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
