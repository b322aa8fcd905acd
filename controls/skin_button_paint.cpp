// The painting of the skinned button. Every line is a filled one-pixel strip, so the frame
// lands on exact pixels whatever QPainter's pen conventions; the painter is never antialiased.

#include "controls/skin_button.h"

#include <QPainter>

#include <algorithm>

namespace {

// A corner coordinate of the work rectangle: an edge plus an offset. Left and top are the
// first pixels inside, right and bottom the first pixels past the rectangle.
enum class Edge { Left, Top, Right, Bottom };
struct Coord {
    Edge edge;
    int delta;
};
struct FramePoint {
    Coord x, y;
};
struct FrameLine {
    QPalette::ColorRole role;
    std::array<FramePoint, 3> points; // from, through, to
};

// The four shades of the 3-D frame. The shadow is QPalette::Dark rather than Mid: the shade
// that Qt's own Windows style draws as the inner shadow of a raised button.
constexpr QPalette::ColorRole kHighlight = QPalette::Light;
constexpr QPalette::ColorRole kLight3D = QPalette::Midlight;
constexpr QPalette::ColorRole kShadow = QPalette::Dark;
constexpr QPalette::ColorRole kDarkShadow = QPalette::Shadow;

constexpr Coord L(int d) {
    return {Edge::Left, d};
}
constexpr Coord T(int d) {
    return {Edge::Top, d};
}
constexpr Coord R(int d) {
    return {Edge::Right, d};
}
constexpr Coord B(int d) {
    return {Edge::Bottom, d};
}

// The raised 3-D frame, drawn in this order; each line stops one pixel short of its end.
constexpr std::array<FrameLine, 4> kFrameLines{{
    {kHighlight, {{{L(0), B(-1)}, {L(0), T(0)}, {R(0), T(0)}}}},
    {kLight3D, {{{L(1), B(-1)}, {L(1), T(1)}, {R(0), T(1)}}}},
    {kDarkShadow, {{{L(0), B(-1)}, {R(-1), B(-1)}, {R(-1), T(-1)}}}},
    {kShadow, {{{L(1), B(-2)}, {R(-2), B(-2)}, {R(-2), T(0)}}}},
}};

int Resolve(const QRect& work, Coord c) {
    switch (c.edge) {
    case Edge::Left:
        return work.left() + c.delta;
    case Edge::Top:
        return work.top() + c.delta;
    case Edge::Right:
        return work.left() + work.width() + c.delta;
    case Edge::Bottom:
        return work.top() + work.height() + c.delta;
    }
    return 0;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// A horizontal or vertical line from `from` up to, not including, `to`.
void FillSegment(QPainter& painter, const QColor& colour, QPoint from, QPoint to) {
    if (from == to)
        return;
    const QPoint last = to - QPoint(Sign(to.x() - from.x()), Sign(to.y() - from.y()));
    const QPoint topLeft(std::min(from.x(), last.x()), std::min(from.y(), last.y()));
    const QPoint bottomRight(std::max(from.x(), last.x()), std::max(from.y(), last.y()));
    painter.fillRect(QRect(topLeft, bottomRight), colour);
}

void FrameRect(QPainter& painter, const QRect& r, const QColor& colour) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// A one-pixel rectangle, raised or sunken by the choice of the two colours.
void EdgeRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

// The system's focus rectangle: every other pixel of the outline inverted, each pixel once,
// so it shows on any background.
void DrawFocusRect(QPainter& painter, const QRect& r) {
    if (r.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    const auto dot = [&painter](int x, int y) {
        if (((x + y) & 1) == 0)
            painter.fillRect(x, y, 1, 1, Qt::white);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        if (r.bottom() != r.top())
            dot(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left())
            dot(r.right(), y);
    }
    painter.restore();
}

} // namespace

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_bDrawPressed = isDown() || (isCheckable() && m_nCheckState != 0);
    m_bDrawFocused = hasFocus();
    m_bDrawDisabled = !isEnabled();

    const QRect item = rect();
    QRect work = item;
    // A button without a parent has nothing to see through.
    if (m_bSeeThrough && parentWidget() != nullptr)
        CopyParentBackground(painter);
    else
        PaintBackground(painter, work);
    PaintFrame(painter, work);

    const QString caption = text();
    QRect captionRect = item;
    const bool hasCaption = !caption.isEmpty();
    if (!m_iconPair[0].icon.isNull())
        PaintIcon(painter, hasCaption, item, captionRect, m_bDrawPressed, m_bDrawDisabled);
    if (hasCaption)
        PaintCaption(painter, caption, item, captionRect, m_bDrawPressed, m_bDrawDisabled);

    if ((!m_bFlatLook || m_bFocusWhenFlat) && m_bDrawFocused)
        DrawFocusRect(painter, work.adjusted(3, 3, -3, -3));
}

QRect CSkinButton::CaptionArea() const {
    QRect caption = rect();
    // As paintEvent lays it out at rest.
    if (!m_iconPair[0].icon.isNull() && !text().isEmpty()) {
        const ButtonIcon& icon = ShownIcon(false);
        QRect image;
        ComputeImageRect(true, rect(), caption, false, icon.width, icon.height, image);
    }
    return caption;
}

const ButtonIcon& CSkinButton::ShownIcon(bool inState) const {
    return m_iconPair[inState || m_iconPair[1].icon.isNull() ? 0 : 1];
}

void CSkinButton::CopyParentBackground(QPainter& painter) {
    if (m_backCopy.isNull()) {
        // The parent's own pixels under the button, then the siblings that overlap it. The
        // button itself is left out: rendering it from its own paint would recurse.
        QWidget* parent = parentWidget();
        const QRect area = geometry();
        const qreal ratio = devicePixelRatioF();
        QPixmap copy(size() * ratio);
        copy.setDevicePixelRatio(ratio);
        copy.fill(Qt::transparent);
        parent->render(&copy, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect overlap = sibling->geometry() & area;
            if (sibling == this || sibling->isWindow() || !sibling->isVisible() ||
                overlap.isEmpty())
                continue;
            sibling->render(&copy, overlap.topLeft() - area.topLeft(),
                            QRegion(overlap.translated(-sibling->pos())), QWidget::DrawChildren);
        }
        m_backCopy = copy;
    }
    painter.drawPixmap(0, 0, m_backCopy);
}

void CSkinButton::PaintBackground(QPainter& painter, QRect& work) {
    if (!m_bFlatLook && (m_bDrawFocused || isDefault())) {
        FrameRect(painter, work, Qt::black);
        work.adjust(1, 1, -1, -1);
    }
    const StateColor back = m_bHovering || m_bDrawPressed ? BackIn
                            : m_bDrawFocused              ? BackFocus
                                                          : BackOut;
    painter.fillRect(work, m_crState[back]);
}

void CSkinButton::PaintFrame(QPainter& painter, const QRect& work) {
    if (m_bDrawPressed) {
        if (!m_bFlatLook)
            FrameRect(painter, work, SysColor(kShadow));
        else if (m_bHoverFrame)
            EdgeRect(painter, work, SysColor(kShadow), SysColor(kHighlight));
        return;
    }
    if (m_bFlatLook) {
        if (m_bHovering && m_bHoverFrame)
            EdgeRect(painter, work, SysColor(kHighlight), SysColor(kShadow));
        return;
    }
    for (const FrameLine& line : kFrameLines) {
        const QColor colour = SysColor(line.role);
        for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
            const FramePoint& a = line.points[i];
            const FramePoint& b = line.points[i + 1];
            FillSegment(painter, colour, QPoint(Resolve(work, a.x), Resolve(work, a.y)),
                        QPoint(Resolve(work, b.x), Resolve(work, b.y)));
        }
    }
}

void CSkinButton::PaintIcon(QPainter& painter, bool hasCaption, const QRect& item, QRect& caption,
                            bool pressed, bool disabled) {
    const ButtonIcon& icon = ShownIcon(pressed || (!isCheckable() && m_bHovering));
    QRect image;
    ComputeImageRect(hasCaption, item, caption, pressed, icon.width, icon.height, image);
    // At the icon's own size from the image's top-left corner, clipped to the image.
    const QSize size(static_cast<int>(icon.width), static_cast<int>(icon.height));
    painter.save();
    painter.setClipRect(image);
    painter.drawPixmap(
        image.topLeft(),
        icon.icon.pixmap(size, devicePixelRatioF(), disabled ? QIcon::Disabled : QIcon::Normal));
    painter.restore();
}

void CSkinButton::PaintCaption(QPainter& painter, const QString& text, const QRect&, QRect caption,
                               bool, bool disabled) {
    if (m_bDrawPressed && !isCheckable())
        caption.translate(m_ptPressShift);
    const QRect centre = caption;
    // '&' marks a mnemonic, as in every button text.
    constexpr int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic;
    caption.setSize(painter.fontMetrics().boundingRect(caption, flags, text).size());
    caption.translate((centre.width() - caption.width()) / 2,
                      (centre.height() - caption.height()) / 2);

    if (disabled) {
        painter.setPen(SysColor(kHighlight));
        painter.drawText(caption.translated(1, 1), flags, text);
        painter.setPen(SysColor(kShadow));
        painter.drawText(caption, flags, text);
        return;
    }
    const StateColor colour = m_bHovering || m_bDrawPressed ? TextIn
                              : m_bDrawFocused              ? TextFocus
                                                            : TextOut;
    painter.setPen(m_crState[colour]);
    painter.drawText(caption, flags, text);
}

void CSkinButton::ComputeImageRect(bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                                   std::uint32_t width, std::uint32_t height, QRect& image) const {
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    image = item;
    if (hasCaption) {
        image.setLeft(image.left() + m_ptImageGap.x());
        caption.setLeft(caption.left() + w + m_ptImageGap.x());
    } else {
        image.setLeft(image.left() + (image.width() - w) / 2);
    }
    image.setTop(image.top() + (image.height() - h) / 2);
    if (pressed && !isCheckable())
        image.translate(m_ptPressShift);
}
