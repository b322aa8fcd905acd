// Clicks, check state, hover, focus and icons of the skinned button, on real widgets.

#include "tests/controls/skin_test_support.h"

#include <QApplication>
#include <QIconEngine>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// An icon that claims a size but has no pixels: its information cannot be read.
class BrokenIconEngine : public QIconEngine {
public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
    // Together with isNull this makes the icon look usable: a caller learns that it is not only
    // when pixmap hands back a null pixmap.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(32, 32)}; }
    // The engine has no state, so a new one is a full copy. The QIcon that asks for the clone owns
    // it.
    QIconEngine* clone() const override { return new BrokenIconEngine; }
    bool isNull() override { return false; }
};

// Tests give icons different sides so that the size found in a slot tells which icon went there. A
// QPixmap needs the application object, so call this from test functions, not from static
// initialisers.
QIcon SolidIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Sends the event straight to the widget, without moving the real pointer, and returns once it is
// handled. A move has no button of its own, so the held one goes in the buttons argument. pos may
// lie outside the widget, as it does for a widget that has grabbed the mouse.
void MoveMouse(QWidget& button, QPoint pos, bool leftHeld) {
    QMouseEvent move(QEvent::MouseMove, pos, button.mapToGlobal(pos), Qt::NoButton,
                     leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
}

// A window with three controls in tab order: the skinned button, then two plain buttons.
struct Row {
    // Must stay the first member: the buttons are built with it as their parent, and it deletes
    // them. The order in which they are created gives the tab order.
    QWidget window;
    TestSkinButton* skin = new TestSkinButton(&window);
    QPushButton* second = new QPushButton(QStringLiteral("second"), &window);
    QPushButton* third = new QPushButton(QStringLiteral("third"), &window);

    Row() {
        window.resize(300, 60);
        skin->setGeometry(0, 0, 90, 40);
        second->setGeometry(100, 0, 90, 40);
        third->setGeometry(200, 0, 90, 40);
        skin->setText(QStringLiteral("skin"));
    }
    // Waits for activation because focus only takes effect in the active window. It returns false
    // on a timeout, so callers wrap it in QVERIFY.
    bool Show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // Turns the row numbers used in the focus tests into widgets; index must be 0 to 3.
    QWidget* Widget(int index) {
        QWidget* widgets[] = {&window, skin, second, third};
        return widgets[index];
    }
};

} // namespace

// Qt Test runs each private slot as a test, once for every row that the slot of the same name
// ending in _data adds. QFETCH names and types must match the addColumn calls.
class SkinButtonBehaviourTest : public QObject {
    Q_OBJECT
private slots:
    // Through the window system (press, release, press, release, with Qt's double-click
    // detection) and as the bare widget events press, release, double click, release.
    void doubleClickGivesTwoClicks_data() {
        QTest::addColumn<bool>("throughWindow");
        QTest::newRow("window system") << true;
        QTest::newRow("widget events") << false;
    }

    void doubleClickGivesTwoClicks() {
        QFETCH(bool, throughWindow);
        Row row;
        QVERIFY(row.Show());
        QSignalSpy clicks(row.skin, &QAbstractButton::clicked);
        // The skinned button sits at the window's origin, so the same point is right in window and
        // in widget coordinates.
        const QPoint pos(10, 10);
        if (throughWindow) {
            QTest::mouseDClick(row.window.windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
        } else {
            // For a widget, mouseDClick sends the double-click event alone, so the press and
            // release before it and the release after it are sent separately. Without the last
            // release the second click would not complete.
            QTest::mouseClick(row.skin, Qt::LeftButton, Qt::NoModifier, pos);
            QTest::mouseDClick(row.skin, Qt::LeftButton, Qt::NoModifier, pos);
            QTest::mouseRelease(row.skin, Qt::LeftButton, Qt::NoModifier, pos);
        }
        QCOMPARE(clicks.count(), 2);
    }

    // The window's handler runs after the button has taken the focus and toggled its state.
    void ownHandlingRunsFirst_data() {
        QTest::addColumn<bool>("checkMode");
        QTest::addColumn<QList<int>>("statesSeen");
        QTest::newRow("push button") << false << QList<int>{0, 0, 0};
        // Three activations follow, by click(), mouse and space bar. Starting unchecked, they
        // toggle to 1, 0 and 1, and the handler must see the state after each toggle.
        QTest::newRow("check mode") << true << QList<int>{1, 0, 1};
    }

    void ownHandlingRunsFirst() {
        QFETCH(bool, checkMode);
        QFETCH(QList<int>, statesSeen);
        Row row;
        row.skin->setCheckable(checkMode);
        QVERIFY(row.Show());
        QList<int> seen;
        connect(row.skin, &QAbstractButton::clicked, row.skin, [&] {
            // A failed QVERIFY leaves only the lambda, but the state is then not appended and the
            // comparison of the lists fails as well.
            QVERIFY(row.skin->hasFocus());
            seen.append(row.skin->GetCheckState());
        });
        // Puts the focus elsewhere, so that the first click has to fetch it.
        row.third->setFocus();
        row.skin->click(); // takes the focus even without a mouse press
        QTest::mouseClick(row.skin, Qt::LeftButton);
        QTest::keyClick(row.skin, Qt::Key_Space);
        QCOMPARE(seen, statesSeen);
        QCOMPARE(row.skin->isChecked(), statesSeen.last() != 0);
    }

    void checkStateSetters_data() {
        QTest::addColumn<bool>("checkMode");
        QTest::addColumn<int>("afterSetCheckState");
        QTest::addColumn<int>("afterSetChecked");
        // SetCheckState(7) must read back as 1, as any value but 0 counts as checked;
        // setChecked(false) then gives 0.
        QTest::newRow("check mode") << true << 1 << 0;
        QTest::newRow("push button: nothing changes") << false << 0 << 0;
    }

    void checkStateSetters() {
        QFETCH(bool, checkMode);
        QFETCH(int, afterSetCheckState);
        QFETCH(int, afterSetChecked);
        TestSkinButton button;
        button.setCheckable(checkMode);
        // The result is SKIN_OK even for a push button, which ignores the value and stays at 0.
        QCOMPARE(button.SetCheckState(7, true), CSkinButton::SKIN_OK);
        QCOMPARE(button.GetCheckState(), afterSetCheckState);
        QCOMPARE(button.isChecked(), afterSetCheckState != 0);
        button.setChecked(false); // the check-box style setter
        QCOMPARE(button.GetCheckState(), afterSetChecked);
        button.setChecked(true);
        QCOMPARE(button.GetCheckState(), checkMode ? 1 : 0);
    }

    void pressShift() {
        TestSkinButton button;
        QCOMPARE(button.PressShift(), QPoint(1, 1));
        // Moves away from the starting shift of (1, 1), so that a refused value that reset the
        // shift would show up below.
        QCOMPARE(button.SetPressShift(CSkinButton::SHIFT_DOWN, false), CSkinButton::SKIN_OK);
        QCOMPARE(button.PressShift(), QPoint(0, 2));
        QCOMPARE(button.SetPressShift(2, true), CSkinButton::SKIN_BAD_SHIFT);
        QCOMPARE(button.SetPressShift(255, true), CSkinButton::SKIN_BAD_SHIFT);
        // Both refused values must leave the last good shift in place.
        QCOMPARE(button.PressShift(), QPoint(0, 2));
        QCOMPARE(button.SetPressShift(CSkinButton::SHIFT_DIAGONAL, false), CSkinButton::SKIN_OK);
        QCOMPARE(button.PressShift(), QPoint(1, 1));
    }

    void loadIconPair_data() {
        QTest::addColumn<QList<int>>("args"); // idIn, cxIn, cyIn, idOut, cxOut, cyOut
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        QTest::newRow("one icon at 32")
            << QList<int>{132, 32, 32, 0, 0, 0} << QSize(32, 32) << QSize();
        // Three different measures, 32, 24 and 16, would reveal width and height swapped or one
        // slot's size used for the other.
        QTest::newRow("pair at two sizes")
            << QList<int>{137, 32, 32, 136, 24, 16} << QSize(32, 32) << QSize(24, 16);
        QTest::newRow("missing: no icon") << QList<int>{999, 32, 32, 0, 0, 0} << QSize() << QSize();
        // 0x10000 + 133 is 65669; its low 16 bits are 133, so icon 133 is loaded.
        QTest::newRow("id taken in its low 16 bits")
            << QList<int>{0x10000 + 133, 32, 32, 0, 0, 0} << QSize(32, 32) << QSize();
        // A missing second icon costs only its own slot, while a missing first one, in the next
        // row, leaves both empty.
        QTest::newRow("missing out icon")
            << QList<int>{133, 32, 32, 998, 32, 32} << QSize(32, 32) << QSize();
        QTest::newRow("missing in icon: out not looked at")
            << QList<int>{997, 32, 32, 133, 32, 32} << QSize() << QSize();
        QTest::newRow("no size given: the artwork's own")
            << QList<int>{132, 0, 0, 0, 0, 0} << QSize(32, 32) << QSize();
    }

    void loadIconPair() {
        QFETCH(QList<int>, args);
        QFETCH(QSize, in);
        QFETCH(QSize, out);
        TestSkinButton button;
        button.SetIconPair(SolidIcon(16), SolidIcon(16)); // replaced by the load
        // SKIN_OK is expected in every row, the missing ids included: an icon that is not found
        // leaves its slot empty and is no error.
        QCOMPARE(button.LoadIconPair(unsigned(args[0]), args[1], args[2], unsigned(args[3]),
                                     args[4], args[5]),
                 CSkinButton::SKIN_OK);
        const QSize sizes[] = {in, out};
        for (int slot = 0; slot < 2; ++slot) {
            const ButtonIcon& icon = button.Icon(slot);
            // The tables write "no icon" as QSize(), which is invalid because its sides are -1.
            QCOMPARE(icon.icon.isNull(), !sizes[slot].isValid());
            const QSize got(int(icon.width), int(icon.height));
            // An empty slot reports 0 by 0, not the -1 by -1 of QSize(), so the expected value is
            // translated here.
            QCOMPARE(got, sizes[slot].isValid() ? sizes[slot] : QSize(0, 0));
        }
    }

    void setIconPair_data() {
        QTest::addColumn<QIcon>("in");
        QTest::addColumn<QIcon>("out");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("hasIcon");
        // The QIcon takes ownership of the engine.
        const QIcon broken(new BrokenIconEngine);
        // A null first icon means no image at all: the good second icon is dropped too, and the
        // call still succeeds.
        QTest::newRow("null in: no image")
            << QIcon() << SolidIcon(20) << CSkinButton::SKIN_OK << false;
        QTest::newRow("broken in") << broken << QIcon() << CSkinButton::SKIN_BAD_ICON << false;
        QTest::newRow("broken out releases both")
            << SolidIcon(20) << broken << CSkinButton::SKIN_BAD_ICON << false;
        QTest::newRow("good pair")
            << SolidIcon(20) << SolidIcon(24) << CSkinButton::SKIN_OK << true;
    }

    void setIconPair() {
        QFETCH(QIcon, in);
        QFETCH(QIcon, out);
        QFETCH(int, result);
        QFETCH(bool, hasIcon);
        TestSkinButton button;
        // Fills both slots first, so that the failing rows show the old icons being released and
        // not just slots that were never filled.
        QCOMPARE(button.SetIconPair(SolidIcon(16), SolidIcon(16)), CSkinButton::SKIN_OK);
        QCOMPARE(button.SetIconPair(in, out), result);
        QCOMPARE(button.Icon(0).icon.isNull(), !hasIcon);
        QCOMPARE(button.Icon(1).icon.isNull(), !hasIcon);
        if (hasIcon) {
            // 20 can only come from the first icon and 24 only from the second, so a mix-up of the
            // slots would show.
            QCOMPARE(button.Icon(0).width, 20u);
            QCOMPARE(button.Icon(1).height, 24u);
        } else {
            QCOMPARE(button.Icon(0).width, 0u);
            QCOMPARE(button.Icon(1).width, 0u);
        }
        button.grab(); // paints whatever the slots hold
    }

    // Indices: 0 the window, 1 the skinned button, 2 and 3 the plain buttons.
    void disablingMovesTheFocus_data() {
        QTest::addColumn<int>("focused");
        QTest::addColumn<QList<int>>("alsoDisabled");
        QTest::addColumn<int>("expected");
        QTest::newRow("had the focus") << 1 << QList<int>{} << 2;
        // The focus goes to the next tab stop after the skinned button, not after the control that
        // had it: from 3 it moves back to 2.
        QTest::newRow("focus elsewhere moves too") << 3 << QList<int>{} << 2;
        QTest::newRow("skips a disabled control") << 0 << QList<int>{2} << 3;
        // With 2 and 3 disabled no tab stop is left, so the window itself, index 0, takes the
        // focus.
        QTest::newRow("no other tab stop: the parent") << 1 << QList<int>{2, 3} << 0;
    }

    void disablingMovesTheFocus() {
        QFETCH(int, focused);
        QFETCH(QList<int>, alsoDisabled);
        QFETCH(int, expected);
        Row row;
        QVERIFY(row.Show());
        // The others are disabled before the focus is set, so that only disabling the skinned
        // button can move it.
        for (int index : alsoDisabled)
            row.Widget(index)->setEnabled(false);
        row.Widget(focused)->setFocus();
        row.skin->setEnabled(false);
        QCOMPARE(QApplication::focusWidget(), row.Widget(expected));
    }

    void disablingTheParentLeavesTheFocus() {
        QWidget window;
        QWidget* box = new QWidget(&window);
        auto* skin = new CSkinButton(box);
        auto* outside = new QPushButton(&window);
        outside->move(0, 50);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        // This disables the skinned button only through its parent. Unlike a direct
        // setEnabled(false) on the button, it must not pull the focus away from a control
        // elsewhere.
        box->setEnabled(false);
        QVERIFY(!skin->isEnabled());
        QCOMPARE(QApplication::focusWidget(), outside);
    }

    // The steps build on each other: whether a move with the left button held counts depends on
    // whether the button was lit before it.
    void hoverOnlyInTheFlatLook() {
        Row row;
        QVERIFY(row.Show());
        row.skin->SetFlatLook(false, false);
        MoveMouse(*row.skin, QPoint(10, 10), false);
        QVERIFY(!row.skin->Hovering());

        row.skin->SetFlatLook(true, false);
        MoveMouse(*row.skin, QPoint(10, 10), true);
        QVERIFY(!row.skin->Hovering()); // the left button held: no lighting up
        MoveMouse(*row.skin, QPoint(10, 10), false);
        QVERIFY(row.skin->Hovering());
        MoveMouse(*row.skin, QPoint(12, 10), true);
        QVERIFY(row.skin->Hovering()); // once lit, held moves keep it
        // The button is 90 wide, so x = 200 is well outside it, though the event still goes to the
        // button.
        MoveMouse(*row.skin, QPoint(200, 10), true);
        QVERIFY(!row.skin->Hovering()); // moved off the button while grabbing

        // Lights the button again, so that the next step shows that leaving the flat look puts it
        // out without any mouse move.
        MoveMouse(*row.skin, QPoint(10, 10), false);
        row.skin->SetFlatLook(false, false);
        QVERIFY(!row.skin->Hovering());
    }

    void hoverEnds_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("pointer leaves") << 0;
        QTest::newRow("focus lost") << 1;
        QTest::newRow("window deactivated") << 2;
        QTest::newRow("disabled") << 3;
        QTest::newRow("modal window opened") << 4;
    }

    void hoverEnds() {
        QFETCH(int, how);
        Row row;
        QVERIFY(row.Show());
        row.skin->SetFlatLook(true, false);
        // The button needs the focus from the start, or the "focus lost" row would have nothing to
        // take away.
        row.skin->setFocus();
        MoveMouse(*row.skin, QPoint(10, 10), false);
        QVERIFY(row.skin->Hovering());
        // Declared outside the switch so that the second window is still open when the hover state
        // is checked.
        QWidget other;
        switch (how) {
        case 0: {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(row.skin, &leave);
            break;
        }
        case 1:
            row.second->setFocus();
            break;
        case 2:
            other.show();
            other.activateWindow();
            // Activation passes through the window system, so the check has to wait until the
            // first window has really lost it.
            QVERIFY(QTest::qWaitForWindowActive(&other));
            break;
        case 3:
            row.skin->setEnabled(false);
            break;
        default:
            // Set before show(), because a change of modality does not take effect on a window
            // that is already visible.
            other.setWindowModality(Qt::ApplicationModal);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            break;
        }
        QVERIFY(!row.skin->Hovering());
    }

    void paletteChangeResetsTheColours() {
        TestSkinButton button;
        // StateColour gives access to the stored colour itself, so these lines overwrite two of
        // them; the palette change must replace both.
        button.StateColour(TestSkinButton::BackOut) = Qt::green;
        button.StateColour(TestSkinButton::TextFocus) = Qt::green;
        button.setPalette(FixedPalette());
        QCOMPARE(button.StateColour(TestSkinButton::BackOut), colours::face);
        QCOMPARE(button.StateColour(TestSkinButton::TextFocus), colours::text);
        // This colour was not altered above; it has to follow the new palette all the same.
        QCOMPARE(button.StateColour(TestSkinButton::BackIn), colours::face);
    }
};

// Creates the QApplication that the widgets and pixmaps need, then runs the tests. The include
// below is needed because a Q_OBJECT class defined in a .cpp file gets its generated code from
// there.
QTEST_MAIN(SkinButtonBehaviourTest)
#include "skin_button_behaviour_test.moc"
