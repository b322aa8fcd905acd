#pragma once
// Shared pieces of the skinned-button tests: a subclass that shows the protected state, a
// palette of distinct colours, and a parent with a solid background of a chosen colour.

#include "controls/skin_button.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

class TestSkinButton : public CSkinButton {
public:
    using CSkinButton::CSkinButton;
    QPoint PressShift() const { return m_ptPressShift; }
    bool Hovering() const { return m_bHovering; }
    const ButtonIcon& Icon(int slot) const { return m_iconPair[static_cast<std::size_t>(slot)]; }
    QColor& StateColour(StateColor index) { return m_crState[index]; }
};

// The icon slots of any skinned button, such as those a dialog made: a pointer to the
// protected member, formed through a subclass, applies to every CSkinButton.
inline const ButtonIcon& IconOf(const CSkinButton& button, int slot) {
    struct Slots : CSkinButton {
        static auto Member() { return &Slots::m_iconPair; }
    };
    return (button.*Slots::Member())[static_cast<std::size_t>(slot)];
}

// Every role the button paints with has a colour of its own.
namespace colours {
inline const QColor face(192, 192, 192);      // Button
inline const QColor text(10, 20, 30);         // ButtonText
inline const QColor highlight(255, 255, 255); // Light
inline const QColor light3d(224, 224, 224);   // Midlight
inline const QColor shadow(128, 128, 128);    // Dark
inline const QColor darkShadow(64, 64, 64);   // Shadow
inline const QColor mid(160, 160, 160);       // Mid: must never appear
inline const QColor backdrop(0, 128, 128);
} // namespace colours

inline QPalette FixedPalette() {
    QPalette pal;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Button, colours::face},     {QPalette::ButtonText, colours::text},
        {QPalette::Light, colours::highlight}, {QPalette::Midlight, colours::light3d},
        {QPalette::Dark, colours::shadow},     {QPalette::Shadow, colours::darkShadow},
        {QPalette::Mid, colours::mid},         {QPalette::Window, colours::backdrop},
        {QPalette::WindowText, colours::text},
    };
    for (const auto& [role, colour] : roles)
        pal.setColor(role, colour); // all colour groups
    return pal;
}

// A parent whose whole client area is one colour, which tests may change.
class SolidParent : public QWidget {
public:
    SolidParent() {
        setPalette(FixedPalette());
        resize(400, 200);
    }
    QColor fill = colours::backdrop;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), fill); }
};

// A font without antialiasing, so text pixels are exactly the pen colour.
inline QFont SharpFont() {
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline QImage Shot(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels of one colour inside `area`.
inline QRect InkBox(const QImage& image, const QColor& colour, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}
