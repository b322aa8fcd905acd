// Pixels of the skinned button, grabbed from real widgets on the offscreen platform.

#include "controls/resource_icon.h"
#include "tests/controls/skin_test_support.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The expected positions below follow from this size. A 32-pixel icon centred in it starts at (111
// - 32) / 2 = 39 and (54 - 32) / 2 = 11, so a change here means working out the pixel tables
// again.
constexpr QSize kButtonSize(111, 54);
constexpr QPoint kButtonPos(20, 30);

// Bits are combined into one number per data row; 0 stands for an enabled 3-D button that is
// opaque, up and unfocused.
enum Setup : unsigned {
    Flat = 1 << 0,
    SeeThrough = 1 << 1,
    Down = 1 << 2,
    Focused = 1 << 3,
    Default = 1 << 4,
    Hovered = 1 << 5,
};

struct Pixel {
    int x, y;
    QColor colour;
};

// What the focus rectangle's inversion makes of a colour.
QColor Inverted(const QColor& c) {
    // The backdrop (0, 128, 128) becomes (255, 127, 127), and the face (192, 192, 192) becomes
    // (63, 63, 63). The latter is one step from darkShadow, so comparisons have to be exact.
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

QColor Solid(Qt::GlobalColor c) {
    return QColor(c);
}

void Hover(QWidget& button, bool leftHeld) {
    // The event goes straight to the widget, so the real cursor plays no part. The point (50, 20)
    // is in the button's own coordinates. A move has no button that caused it; a held one is
    // reported only in the second button argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 20), button.mapToGlobal(QPointF(50, 20)),
                     Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
}

// A solid icon, so its pixels are found by colour.
QIcon SolidIcon(const QColor& colour, int side = 32) {
    // Every pixel is opaque and of one colour, so the box InkBox finds is the full rectangle of
    // the drawn icon.
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

// Lets the test table carry the list as a column value. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<Pixel>)

class SkinButtonPaintTest : public QObject {
    Q_OBJECT
    SolidParent* m_parent = nullptr;
    // Owned by m_parent as its child widget, so it is never deleted on its own.
    TestSkinButton* m_button = nullptr;

    // A button at rest in the 3-D look, on a shown and active parent.
    void MakeButton(unsigned setup) {
        m_parent = new SolidParent;
        m_button = new TestSkinButton(m_parent);
        m_button->setGeometry(QRect(kButtonPos, kButtonSize));
        m_button->setFont(SharpFont());
        m_button->SetFlatLook((setup & Flat) != 0, false);
        // The call itself turns see-through on, whatever its argument: rows made with false expect
        // the backdrop to show.
        if (setup & SeeThrough)
            m_button->SetSeeThrough(false);
        m_button->setDefault((setup & Default) != 0);
        m_parent->show();
        // Keyboard focus takes effect only in an active window, so the wait comes before focus is
        // handed out.
        m_parent->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_parent));
        // Without the Focused bit the parent takes the focus explicitly, as window activation
        // could otherwise leave it on the button and add a focus rectangle to the picture.
        if (setup & Focused)
            m_button->setFocus();
        else
            m_parent->setFocus();
        m_button->setDown((setup & Down) != 0);
        if (setup & Hovered)
            Hover(*m_button, false);
    }

private slots:
    // Runs after every data row. Tests that build their own widgets leave the pointers null, and
    // deleting null does nothing. Resetting both keeps the next row from seeing a destroyed
    // button.
    void cleanup() {
        delete m_parent;
        m_parent = nullptr;
        m_button = nullptr;
    }

    void frame_data() {
        using namespace colours;
        QTest::addColumn<unsigned>("setup");
        QTest::addColumn<QList<Pixel>>("pixels");
        // Right and bottom are 111 and 54: the last column is 110, the last row 53.
        const QList<Pixel> raised = {
            {0, 0, highlight},    {0, 52, highlight},    {0, 53, darkShadow}, {109, 0, highlight},
            {110, 0, darkShadow}, {1, 1, light3d},       {1, 51, light3d},    {1, 52, shadow},
            {1, 53, darkShadow},  {108, 1, light3d},     {109, 1, shadow},    {110, 1, darkShadow},
            {50, 53, darkShadow}, {110, 30, darkShadow}, {50, 52, shadow},    {109, 30, shadow},
            {109, 52, shadow},    {110, 53, darkShadow}, {108, 0, highlight},
        };
        // The dark lines own the top right and bottom left corners: the highlight stops at (109,
        // 0) and (0, 52), and darkShadow takes (110, 0) and (0, 53). The next row reuses the list,
        // so only the interior may differ, face here and backdrop there.
        QTest::newRow("3-D at rest") << 0u << (raised + QList<Pixel>{{50, 20, face}, {2, 2, face}});
        QTest::newRow("see-through at rest")
            << unsigned(SeeThrough)
            << (raised + QList<Pixel>{{50, 20, backdrop}, {2, 2, backdrop}});
        // The focus rectangle is dotted: a pixel on it is inverted when x + y is even. (3, 3) and
        // (5, 3) are inverted and (4, 3) is not; at the far corner 107 + 49 = 156 is inverted and
        // 107 + 50 = 157 is not. The Default bit is set to show that it adds no black frame in
        // this look.
        QTest::newRow("see-through focused: no black frame, focus 3 inside")
            << unsigned(SeeThrough | Focused | Default)
            << (raised + QList<Pixel>{{3, 3, Inverted(backdrop)},
                                      {4, 3, backdrop},
                                      {5, 3, Inverted(backdrop)},
                                      {3, 4, backdrop},
                                      {3, 5, Inverted(backdrop)},
                                      {2, 2, backdrop},
                                      {107, 49, Inverted(backdrop)},
                                      {107, 50, backdrop}});
        QTest::newRow("pressed 3-D: shadow frame at the edge")
            << unsigned(Down)
            << QList<Pixel>{{0, 0, shadow},  {110, 0, shadow}, {0, 53, shadow}, {110, 53, shadow},
                            {50, 0, shadow}, {1, 1, face},     {109, 52, face}};
        // Black frame at the edge, the raised frame one pixel in (l 1, t 1, r 110, b 53).
        const QList<Pixel> defaultFrame = {
            {0, 0, Solid(Qt::black)}, {110, 53, Solid(Qt::black)}, {50, 0, Solid(Qt::black)},
            {1, 1, highlight},        {1, 51, highlight},          {1, 52, darkShadow},
            {108, 1, highlight},      {109, 1, darkShadow},        {2, 2, light3d},
            {108, 51, shadow},        {109, 52, darkShadow},
        };
        QTest::newRow("default button")
            << unsigned(Default) << (defaultFrame + QList<Pixel>{{4, 4, face}, {50, 20, face}});
        // The rectangle runs from 4 to 110 - 4 = 106 across and to 53 - 4 = 49 down, with the same
        // even-sum dots: 105 + 49 = 154 is inverted, 106 + 49 = 155 is not. (3, 3) stays face,
        // which rules out the see-through inset of 3.
        QTest::newRow("focused default button: focus 4 inside")
            << unsigned(Default | Focused)
            << (defaultFrame + QList<Pixel>{{4, 4, Inverted(face)},
                                            {5, 4, face},
                                            {6, 4, Inverted(face)},
                                            {3, 3, face},
                                            {106, 48, Inverted(face)},
                                            {106, 49, face},
                                            {105, 49, Inverted(face)}});
        QTest::newRow("flat at rest: no frame, no focus")
            << unsigned(Flat | Focused)
            << QList<Pixel>{{0, 0, face}, {110, 53, face}, {1, 1, face}, {3, 3, face}};
        // The flat frame is a single line, so (1, 1) is already face, and its dark side is shadow
        // instead of darkShadow. The pressed row below has the same geometry with the two colours
        // exchanged.
        QTest::newRow("flat hovered: raised")
            << unsigned(Flat | Hovered)
            << QList<Pixel>{{0, 0, highlight},  {109, 0, highlight}, {110, 0, shadow},
                            {0, 52, highlight}, {0, 53, shadow},     {110, 53, shadow},
                            {1, 1, face}};
        QTest::newRow("flat pressed: sunken")
            << unsigned(Flat | Down)
            << QList<Pixel>{{0, 0, shadow},  {109, 0, shadow},   {110, 0, highlight},
                            {0, 52, shadow}, {0, 53, highlight}, {110, 53, highlight},
                            {1, 1, face}};
    }

    void frame() {
        QFETCH(unsigned, setup);
        QFETCH(QList<Pixel>, pixels);
        MakeButton(setup);
        const QImage image = Shot(*m_button);
        // Guards the coordinates: at a display scale other than 1 the grabbed image would be
        // larger and the table would point at the wrong pixels.
        QCOMPARE(image.size(), kButtonSize);
        for (const Pixel& p : pixels) {
            // Appended to both sides of the comparison, so it cannot change the result but names
            // the pixel in a failure message.
            const QString where = QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
            QCOMPARE(image.pixelColor(p.x, p.y).name() + where, p.colour.name() + where);
        }
        // The table samples only some pixels, so the whole image is searched for the one palette
        // colour the button must not use.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(image.pixelColor(x, y) != colours::mid);
    }

    void placement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("shiftStyle");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QPoint>("iconAt");
        // Relative to the caption of the same button at rest, whereas iconAt is an absolute
        // position in the button. Rows without text never reach the check that uses it.
        QTest::addColumn<QPoint>("captionShift");
        const int diagonal = CSkinButton::SHIFT_DIAGONAL;
        const int down = CSkinButton::SHIFT_DOWN;
        QTest::newRow("at rest: icon 3 from the edge")
            << "Abc" << false << diagonal << false << QPoint(3, 11) << QPoint(0, 0);
        QTest::newRow("pressed: shifted (1, 1)")
            << "Abc" << true << diagonal << false << QPoint(4, 12) << QPoint(1, 1);
        QTest::newRow("pressed: shifted (0, 2)")
            << "Abc" << true << down << false << QPoint(3, 13) << QPoint(0, 2);
        // Separates the pressed look from the pressed state: SetCheckState gives the shadow frame,
        // but only setDown moves the content.
        QTest::newRow("checked: drawn pressed, not shifted")
            << "Abc" << false << diagonal << true << QPoint(3, 11) << QPoint(0, 0);
        QTest::newRow("no text: icon centred")
            << "" << false << diagonal << false << QPoint(39, 11) << QPoint(0, 0);
        QTest::newRow("no text, pressed")
            << "" << true << diagonal << false << QPoint(40, 12) << QPoint(0, 0);
    }

    void placement() {
        QFETCH(QString, text);
        QFETCH(bool, down);
        QFETCH(int, shiftStyle);
        QFETCH(bool, checked);
        QFETCH(QPoint, iconAt);
        QFETCH(QPoint, captionShift);
        const QColor iconColour(255, 0, 0);
        MakeButton(0);
        m_button->setText(text);
        QCOMPARE(m_button->SetIconPair(SolidIcon(iconColour)), CSkinButton::SKIN_OK);
        QCOMPARE(m_button->SetPressShift(static_cast<std::uint8_t>(shiftStyle), false),
                 CSkinButton::SKIN_OK);
        m_button->setCheckable(checked);
        m_button->SetCheckState(checked ? 1 : 0, false);
        // Taken before setDown, so the caption's movement can be measured without knowing where
        // the font puts its glyphs.
        const QImage rest = Shot(*m_button);
        m_button->setDown(down);
        const QImage image = Shot(*m_button);

        // Leaves out the two outer pixels on each side, where the 3-D frame is drawn, so frame
        // lines cannot be mistaken for content.
        const QRect inside = image.rect().adjusted(2, 2, -2, -2);
        // An icon at (3, 11) covers columns 3 to 34, which is why the caption's space begins at
        // 35.
        QCOMPARE(InkBox(image, iconColour, inside), QRect(iconAt, QSize(32, 32)));
        if (checked || down) // drawn pressed: the shadow frame
            QCOMPARE(image.pixelColor(0, 0), colours::shadow);

        const QRect ink = InkBox(image, colours::text, inside);
        if (text.isEmpty()) {
            QVERIFY(ink.isNull());
            return;
        }
        // The caption is centred in the space right of the icon: from 35 to the right edge.
        const QRect restInk = InkBox(rest, colours::text, inside);
        QVERIFY(!restInk.isNull());
        const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic;
        const QSize layout =
            QFontMetrics(SharpFont()).boundingRect(QRect(35, 0, 76, 54), flags, text).size();
        // The space is 111 - 35 = 76 wide. This is the layout box, which includes blank room
        // around the glyphs, so the ink is only required to lie inside it.
        const QRect expected(QPoint(35 + (76 - layout.width()) / 2, (54 - layout.height()) / 2),
                             layout);
        QVERIFY(expected.contains(restInk));
        // Both sides are twice a centre, which avoids halves: 35 + 111 = 146 stands for a centre
        // at 73. A difference of 4 therefore allows the ink to be two pixels off, for uneven blank
        // space beside the glyphs.
        QVERIFY(qAbs(restInk.left() + restInk.right() + 1 - (35 + 111)) <= 4);
        QCOMPARE(ink, restInk.translated(captionShift));
    }

    void disabledLook() {
        MakeButton(0);
        const QColor iconColour(255, 0, 0);
        m_button->setText(QStringLiteral("Abc"));
        m_button->SetIconPair(SolidIcon(iconColour));
        m_button->setEnabled(false);
        const QImage image = Shot(*m_button);
        const QRect inside = image.rect().adjusted(2, 2, -2, -2);

        QVERIFY(InkBox(image, iconColour, inside).isNull()); // the icon is greyed
        QVERIFY(InkBox(image, colours::text, inside).isNull());
        int highlights = 0;
        int shadows = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            // Starts right of the icon, which ends at column 34, because its greyed pixels might
            // share the caption's two colours.
            for (int x = 40; x <= inside.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The highlight copy lies one pixel right and down, under the shadow copy.
                if (c == colours::highlight) {
                    ++highlights;
                    QCOMPARE(image.pixelColor(x - 1, y - 1), colours::shadow);
                } else if (c == colours::shadow) {
                    // The highlight copy of this pixel belongs at (x + 1, y + 1). It is visible
                    // there unless another shadow pixel covers it, so both colours are accepted.
                    ++shadows;
                    const QColor below = image.pixelColor(x + 1, y + 1);
                    QVERIFY(below == colours::shadow || below == colours::highlight);
                }
            }
        }
        // With no caption drawn, the checks inside the loop would never run and the test would
        // pass on nothing.
        QVERIFY(highlights > 0);
        QVERIFY(shadows > 0);
    }

    void iconSlots_data() {
        QTest::addColumn<unsigned>("setup");
        QTest::addColumn<bool>("checkMode");
        QTest::addColumn<bool>("inIcon");
        QTest::newRow("at rest: out") << 0u << false << false;
        QTest::newRow("pressed: in") << unsigned(Down) << false << true;
        QTest::newRow("hovered: in") << unsigned(Flat | Hovered) << false << true;
        QTest::newRow("check mode hovered: out") << unsigned(Flat | Hovered) << true << false;
        // Together with the row above, shows that check mode ignores hovering when choosing the
        // icon but still follows the pressed state.
        QTest::newRow("check mode pressed: in") << unsigned(Flat | Down) << true << true;
    }

    void iconSlots() {
        QFETCH(unsigned, setup);
        QFETCH(bool, checkMode);
        QFETCH(bool, inIcon);
        const QColor in(255, 0, 0);
        const QColor out(0, 0, 255);
        // Built plain, with the row's bits applied only after check mode and icons are set, so
        // each state change acts on a button that already has both icons.
        MakeButton(0);
        m_button->setCheckable(checkMode);
        QCOMPARE(m_button->SetIconPair(SolidIcon(in), SolidIcon(out)), CSkinButton::SKIN_OK);
        m_button->SetFlatLook((setup & Flat) != 0, false);
        m_button->setDown((setup & Down) != 0);
        if (setup & Hovered)
            Hover(*m_button, false);
        const QImage image = Shot(*m_button);
        const QRect inside = image.rect().adjusted(2, 2, -2, -2);
        // Exactly one of the two icons may be visible; finding both or neither fails one of these
        // lines.
        QCOMPARE(InkBox(image, in, inside).isNull(), !inIcon);
        QCOMPARE(InkBox(image, out, inside).isNull(), inIcon);
    }

    // The copy of the parent's pixels is taken once, and again only after it is discarded.
    void seeThroughCopy_data() {
        QTest::addColumn<int>("trigger");
        QTest::newRow("palette change") << 0;
        QTest::newRow("application palette change") << 1;
        QTest::newRow("SetSeeThrough") << 2;
        QTest::newRow("moved") << 3;
    }

    void seeThroughCopy() {
        QFETCH(int, trigger);
        MakeButton(SeeThrough);
        const QPoint inside(50, 20);
        // From here on the button holds a copy of the old backdrop, which the following steps try
        // to make stale.
        QCOMPARE(Shot(*m_button).pixelColor(inside), colours::backdrop);

        const QColor changed(200, 40, 40);
        m_parent->fill = changed;
        m_parent->update();
        QCOMPARE(Shot(*m_button).pixelColor(inside), colours::backdrop); // the stored copy

        // Kept because one trigger changes the palette of the whole application, which would
        // otherwise carry over into later tests.
        const QPalette appPalette = QApplication::palette();
        switch (trigger) {
        case 0: {
            QPalette pal = m_button->palette();
            // A role the test palette does not list among those the button paints with, so a
            // changed pixel can only come from a new copy of the parent.
            pal.setColor(QPalette::ToolTipBase, Qt::yellow);
            m_button->setPalette(pal);
            break;
        }
        case 1: {
            QPalette pal = appPalette;
            pal.setColor(QPalette::Base, Qt::yellow);
            QApplication::setPalette(pal);
            break;
        }
        case 2:
            // See-through is already on, so this checks that a repeated call also discards the
            // copy.
            m_button->SetSeeThrough(true);
            break;
        default:
            m_button->move(m_button->pos() + QPoint(1, 0));
            break;
        }
        // An application palette change reaches the widgets through the event loop.
        QTRY_COMPARE(Shot(*m_button).pixelColor(inside), changed);
        QApplication::setPalette(appPalette);
    }

    // Controls beneath the button, such as the frame of a group it sits in, are in the copy.
    void seeThroughShowsSiblingsBeneath() {
        SolidParent parent;
        const QColor groupColour(200, 160, 0);
        // Created before the button, so it lies beneath it in the stacking order of the siblings.
        auto* group = new QWidget(&parent);
        QPalette pal = group->palette();
        pal.setColor(QPalette::Window, groupColour);
        group->setPalette(pal);
        // A plain child widget does not paint its Window colour unless asked to, and the parent
        // would show through.
        group->setAutoFillBackground(true);
        // Reaches to 20 + 50 = 70 in the parent, which is the button's own column 50. Column 49 is
        // thus the last over the group and column 50 the first over the bare backdrop.
        group->setGeometry(0, 0, kButtonPos.x() + 50, 300); // under the left part of the button
        auto* button = new CSkinButton(&parent);
        button->setGeometry(QRect(kButtonPos, kButtonSize));
        button->SetSeeThrough(false);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const QImage image = Shot(*button);
        QCOMPARE(image.pixelColor(20, 20), groupColour);
        QCOMPARE(image.pixelColor(49, 20), groupColour);
        QCOMPARE(image.pixelColor(50, 20), colours::backdrop);
    }

    // Not a check: pictures for a person to look at.
    void screenshot() {
        QWidget window;
        window.setPalette(FixedPalette());
        window.setAutoFillBackground(true);
        window.resize(560, 200);
        QFont font = window.font();
        font.setPointSize(9);
        window.setFont(font);
        struct Look {
            const char* text;
            unsigned icon;
            unsigned setup;
            bool disabled;
        };
        const Look looks[] = {
            {"打开串口", 132, SeeThrough, false},
            {"关闭串口", 133, SeeThrough | Down, false},
            {"统一设置", 137, SeeThrough | Focused, false},
            {"分路设置", 136, SeeThrough, true},
            {"停止", 0, SeeThrough, false},
            {"Flat hovered", 132, Flat | Hovered, false},
            {"Default", 0, Default, false},
            {"Pressed", 137, Down, false},
        };
        std::vector<CSkinButton*> buttons;
        for (std::size_t i = 0; i < std::size(looks); ++i) {
            const Look& look = looks[i];
            auto* button = new CSkinButton(&window);
            button->setText(QString::fromUtf8(look.text));
            // Four to a row: index 5 gives column 1 and row 1, so (145, 100).
            button->setGeometry(
                QRect(QPoint(10 + int(i % 4) * 135, 20 + int(i / 4) * 80), kButtonSize));
            if (look.icon != 0)
                button->LoadIconPair(look.icon, 32, 32, 0, 0, 0);
            button->SetFlatLook((look.setup & Flat) != 0, true);
            if (look.setup & SeeThrough)
                button->SetSeeThrough(false);
            button->setDefault((look.setup & Default) != 0);
            button->setEnabled(!look.disabled);
            buttons.push_back(button);
        }
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A second pass, since focus needs the active window. The index ties each button to its
        // entry in looks, so both must keep the same order.
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (looks[i].setup & Focused)
                buttons[i]->setFocus();
            buttons[i]->setDown((looks[i].setup & Down) != 0);
            if (looks[i].setup & Hovered)
                Hover(*buttons[i], false);
        }
        const QDir dir(QStringLiteral(ORVANTIS_SCREENSHOT_DIR));
        // Creates the directory itself, with any missing parents, because saving an image does
        // not.
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        QVERIFY(window.grab().save(dir.filePath(QStringLiteral("skin_buttons.png"))));

        // The four icons, each at 32 and at 128 pixels.
        QPixmap sheet(4 * 170, 140);
        sheet.fill(colours::face);
        QPainter painter(&sheet);
        const unsigned ids[] = {132, 133, 136, 137};
        for (int i = 0; i < 4; ++i) {
            for (const int side : {32, 128}) {
                // Loads and paints the icon through a button as a check only; the picture on the
                // sheet comes from RenderResourceIcon.
                CSkinButton probe;
                QCOMPARE(probe.LoadIconPair(ids[i], side, side, 0, 0, 0), CSkinButton::SKIN_OK);
                QVERIFY(probe.grab().size().isValid());
                const QPixmap icon = RenderResourceIcon(ids[i], side, side);
                QVERIFY(!icon.isNull());
                // Each cell is 170 wide: the small icon takes columns 0 to 31, the large one 36 to
                // 163.
                painter.drawPixmap(i * 170 + (side == 32 ? 0 : 36), 6, icon);
            }
        }
        // Painting has to be finished before the pixmap is saved.
        painter.end();
        QVERIFY(sheet.save(dir.filePath(QStringLiteral("skin_icons.png"))));
    }
};

QTEST_MAIN(SkinButtonPaintTest)
#include "skin_button_paint_test.moc"
