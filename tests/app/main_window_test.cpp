// The main window on its own: start state, window menu, About box, keys, painting.

#include "app/voice_ctl_dlg.h"
#include "app/window_menu.h"
#include "res/dialog_100.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "tests/app/app_fixture.h"
#include "tests/support/dialog_state.h"
#include "ui/dialog_font.h"
#include "ui/message_box.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Drives a real main window through clicks, keys and menu actions, and checks its start state,
// geometry, tab order, message boxes and painting. Each test row gets a fresh window and scratch
// settings, so no row depends on another. A click or action that opens a modal dialog returns only
// when the dialog has closed. A test therefore installs a ModalDriver first, whose callback reads
// the dialog into locals and closes it, and compares afterwards. Tests of the window's own run
// queue their steps with a zero timer before DoModal, for the same reason.
Q_DECLARE_METATYPE(MessageKind)

namespace {
// Text is drawn antialiased: its pixels are red, not all of them pure red.
bool IsRed(const QColor& c) {
    // Pure red (255, 0, 0) passes, and so does a light blend such as (255, 60, 60); a half blend
    // with white, (255, 128, 128), does not. Faint glyph edges are thus missed, and callers must
    // allow a few pixels for them.
    return c.red() > 200 && c.green() < 90 && c.blue() < 90;
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Made before the window and destroyed after it, so the scratch settings are in place for
        // the window's whole life.
        m_settings = std::make_unique<ScratchSettings>();
        m_window = std::make_unique<CVoiceCtlDlg>();
        m_window->show();
        // A failure here skips the test row. The tests need a window on screen for focus, hit
        // testing and its native handle.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_settings.reset();
    }

    void startsDisconnectedWithEmptyFields() {
        CVoiceCtlDlg& w = *m_window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Talvenco-录音软件-ZARQ"));
        QCOMPARE(w.Text(IDC_STATUS)->text(), QStringLiteral("未连接"));
        QCOMPARE(w.m_cbProtocol->count(), 2);
        QCOMPARE(w.m_cbProtocol->itemText(0), QStringLiteral("普通"));
        QCOMPARE(w.m_cbProtocol->itemText(1), QStringLiteral("ModBus RTU"));
        QCOMPARE(w.m_cbProtocol->currentIndex(), 0);
        QCOMPARE(w.Edit(IDC_SEND)->text(), QString());
        QCOMPARE(w.Text(IDC_REPLY)->text(), QString());
        QCOMPARE(w.Edit(IDC_SEGMENT)->text(), QString());
        QCOMPARE(w.m_nDevAddr, 1);
        QVERIFY(!w.m_hIcon.isNull());
        // 466 × 309 dialog units, and the operator cannot resize it.
        QCOMPARE(w.size(), QSize(699, 463));
        // Equal limits are what make the size fixed.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The first control in tab order has the focus.
        QCOMPARE(QApplication::focusWidget(), w.Button(IDC_OPEN_PORT));
        SaveScreenshot(w, QStringLiteral("main_window"));
    }

    // Task bars and Alt+Tab list a normal window; a dialog without a parent would be made
    // transient for Qt's hidden leader window and left out. The settings dialogs stay
    // dialogs of the main window.
    void isAnApplicationWindowWithDialogsOfItsOwn() {
        CVoiceCtlDlg& w = *m_window;
        QCOMPARE(w.windowType(), Qt::Window);
        QVERIFY(w.windowHandle());
        QCOMPARE(w.windowHandle()->type(), Qt::Window);
        QCOMPARE(w.windowHandle()->transientParent(), nullptr);
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // Its run blocks no window: it is no modal window either.
        w.hide();
        // Starts at a value the check below rejects, so a callback that never ran cannot pass.
        Qt::WindowModality modality = Qt::ApplicationModal;
        // Fires only once DoModal runs its event loop. The close is what lets DoModal return, so
        // the modality has to be read before it.
        QTimer::singleShot(0, &w, [&] {
            modality = w.windowHandle()->modality();
            w.close();
        });
        QCOMPARE(w.DoModal(), IDCANCEL);
        QCOMPARE(modality, Qt::NonModal);
        // Visible again for the click below and as the window the settings dialog belongs to.
        w.show();

        Qt::WindowType settingsType = Qt::Widget;
        // Only compared as an address after the dialog has closed, never dereferenced.
        const QWindow* settingsParent = nullptr;
        const ModalDriver settings([&](QDialog& shown) {
            settingsType = shown.windowHandle()->type();
            settingsParent = shown.windowHandle()->transientParent();
            shown.close();
        });
        QTest::mouseClick(w.Button(IDC_UNIFIED_SET), Qt::LeftButton);
        QVERIFY(settings.Seen());
        QCOMPARE(settingsType, Qt::Dialog);
        QCOMPARE(settingsParent, w.windowHandle());
    }

    void controlsSitAtTheirDialogUnits() {
        for (const ControlTemplate& row : kDialog102.controls) {
            // Rows with IDC_STATIC share that id, so a lookup by id cannot single one out.
            if (row.id == IDC_STATIC || row.kind == ControlKind::ComboBox)
                continue;
            // Multiplied before dividing, with the fraction dropped: 5 units across are 30 / 4 = 7
            // pixels. Position and size are rounded apart, so x = 5 with cx = 5 ends at 14, not at
            // 10 * 6 / 4 = 15.
            const QRect expected(row.x * 6 / 4, row.y * 12 / 8, row.cx * 6 / 4, row.cy * 12 / 8);
            QCOMPARE(m_window->Control(row.id)->geometry(), expected);
        }
    }

    void everyControlIsReachableByThePointer() {
        // A group box made after the controls it frames must not cover them.
        for (const ControlTemplate& row : kDialog102.controls) {
            if (row.id == IDC_STATIC)
                continue;
            QWidget* control = m_window->Control(row.id);
            // Asks for the child a pointer would hit at the control's centre. That may be an inner
            // part, such as the line edit of a combo box, which is why a descendant counts as
            // well.
            QWidget* hit = m_window->childAt(control->geometry().center());
            QVERIFY2(hit == control || control->isAncestorOf(hit),
                     qPrintable(QString::number(row.id)));
        }
    }

    // Tab follows the window as it is read: the top row, the segment field and its play
    // buttons, the command rows left to right, then the protocol and the request shown.
    void tabOrderFollowsTheLayout() {
        const QList<int> expected{IDC_OPEN_PORT, IDC_CLOSE_PORT,  IDC_UNIFIED_SET, IDC_CHANNEL_SET,
                                  IDC_SEGMENT,   IDC_PLAY,        IDC_LOOP_PLAY,   IDC_STOP_LOOP,
                                  IDC_VOLUME_UP, IDC_VOLUME_DOWN, IDC_PREV,        IDC_NEXT,
                                  IDC_PAUSE,     IDC_STOP,        IDC_485_ON,      IDC_485_OFF,
                                  IDC_MP3_ON,    IDC_MP3_OFF,     IDC_SPARE1,      IDC_SPARE2,
                                  IDC_PROTOCOL,  IDC_SEND};
        QCOMPARE(TabOrder(*m_window), expected);
    }

    void windowMenuEndsWithTheAboutItem() {
        const QList<QAction*> items = m_window->WindowMenu()->actions();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0]->text(), QStringLiteral("关闭"));
        QCOMPARE(items[1]->text(), QStringLiteral("通信记录(&L)"));
        QCOMPARE(items[2]->text(), QStringLiteral("批量设置…"));
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(items[4]->text(), QStringLiteral("关于 ORVANTIS(&A)..."));
    }

    void windowMenuOpens_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Alt+Space") << true;
        QTest::newRow("context menu on the client area") << false;
    }
    void windowMenuOpens() {
        QFETCH(bool, byKey);
        if (byKey) {
            QTest::keyClick(m_window.get(), Qt::Key_Space, Qt::AltModifier);
        } else {
            // Sent straight to the window, so it does not matter which child lies at that point.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 450),
                                    m_window->mapToGlobal(QPoint(300, 450)));
            QApplication::sendEvent(m_window.get(), &event);
        }
        // Reached only if the menu opens without blocking: a menu run in its own loop would hold
        // the key or event call above until somebody closed it.
        QVERIFY(m_window->WindowMenu()->isVisible());
        m_window->WindowMenu()->close();
    }

    // An empty about text drops both the item and the separator before it, so the menu does not
    // end in a bare line.
    void windowMenuWithoutAboutTextHasNoSeparator() {
        const QMenu* menu = MakeWindowMenu(m_window.get(), {}, QString(), [] {});
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("关闭"));
    }

    // Its fixed template holds the licence notice: each line whole inside the box.
    void aboutBoxOpensModallyAndCloses() {
        QString title;
        QSize size;
        QStringList texts;
        const ModalDriver driver([&](QDialog& about) {
            title = about.windowTitle();
            size = about.size();
            for (const QLabel* label : about.findChildren<QLabel*>()) {
                if (!about.rect().contains(label->geometry()))
                    texts << QStringLiteral("outside the box: ") + label->text();
                texts << label->text();
            }
            SaveScreenshot(about, QStringLiteral("about_box"));
            auto& dialog = static_cast<TemplateDialog&>(about);
            QTest::mouseClick(dialog.Button(IDC_ABOUT_OK), Qt::LeftButton);
        });
        m_window->WindowMenu()->actions().last()->trigger();
        QVERIFY(driver.Seen());
        QCOMPARE(title, QStringLiteral("关于 ORVANTIS"));
        QCOMPARE(size, QSize(352, 82));
        const QString shown = texts.join(QStringLiteral("\n"));
        QVERIFY2(!shown.contains(QStringLiteral("outside the box")), qPrintable(shown));
        for (const char* part : {"版权所有", "无任何担保", "GPL-3.0-or-later", "https://orvantis.org"})
            QVERIFY2(shown.contains(QString::fromUtf8(part)), part);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->Text(IDC_STATUS)->text(), QStringLiteral("未连接"));
    }

    // The icon tells a success from a failure or refusal.
    void messageBoxCarriesTheApplicationTitleAndItsKind_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("success") << MessageKind::Success << QStringLiteral("读取完成")
                                 << QMessageBox::Information;
        QTest::newRow("refusal") << MessageKind::Failure << QStringLiteral("请连接设备：先打开串口")
                                 << QMessageBox::Warning;
    }
    void messageBoxCarriesTheApplicationTitleAndItsKind() {
        QFETCH(MessageKind, kind);
        QFETCH(QString, text);
        QFETCH(QMessageBox::Icon, icon);
        QString title, shownText, ok;
        QStringList faces;
        int buttons = 0;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        const ModalDriver driver([&](QDialog& shown) {
            auto& box = static_cast<QMessageBox&>(shown);
            title = box.windowTitle();
            faces = box.font().families();
            shownText = box.text();
            buttons = box.buttons().size();
            shownIcon = box.icon();
            ok = box.button(QMessageBox::Ok)->text();
            box.button(QMessageBox::Ok)->click();
        });
        ShowMessage(m_window.get(), kind, text);
        QVERIFY(driver.Seen());
        QCOMPARE(title, QApplication::applicationDisplayName());
        QCOMPARE(shownText, text);
        QCOMPARE(buttons, 1);
        QCOMPARE(shownIcon, icon);
        // The interface is Chinese, so is its button; the face is the dialogs' Song face.
        QCOMPARE(ok, QStringLiteral("确定"));
        QCOMPARE(faces, DialogFont().families());
    }

    // "请连接设备：先打开串口" from the window itself and from each settings dialog, which stands
    // elsewhere on the screen: the box is centred over the window that shows it.
    void messageBoxIsCentredOverItsOwner_data() {
        QTest::addColumn<int>("opener"); // IDC_STATIC: the window's own command
        QTest::addColumn<int>("button");
        // Where the settings dialog is moved to; the offscreen screen is 800 × 600, and a
        // box that would leave it is kept on it.
        QTest::addColumn<QPoint>("at");
        // The point is unused here: this row leaves the window at the origin, where the test puts
        // it.
        QTest::newRow("main window") << IDC_STATIC << IDC_PAUSE << QPoint();
        QTest::newRow("统一设置") << IDC_UNIFIED_SET << IDC_UNIFIED_WRITE << QPoint(300, 250);
        QTest::newRow("分路设置") << IDC_CHANNEL_SET << IDC_CHANNEL_READ << QPoint(-100, 150);
    }
    void messageBoxIsCentredOverItsOwner() {
        QFETCH(int, opener);
        QFETCH(int, button);
        QFETCH(QPoint, at);
        m_window->move(0, 0);
        QRect owner, box;
        // Presses a button that raises a message box and records both frames. For a settings
        // dialog it runs inside the callback of another driver, so two modal loops are nested.
        const auto pressAndMeasure = [&](TemplateDialog& dialog) {
            const ModalDriver message([&](QDialog& shown) {
                box = shown.frameGeometry();
                static_cast<QMessageBox&>(shown).button(QMessageBox::Ok)->click();
            });
            // Taken before the click, at the place the box has to be centred on.
            owner = dialog.frameGeometry();
            QTest::mouseClick(dialog.Button(button), Qt::LeftButton);
            // QVERIFY leaves only this lambda. The failure is recorded but the caller goes on, and
            // a box never measured is stopped by the validity check further down.
            QVERIFY(message.Seen());
        };
        if (opener == IDC_STATIC) {
            pressAndMeasure(*m_window);
        } else {
            const ModalDriver settings([&](QDialog& shown) {
                // Moved before the button is pressed, so the box must follow the dialog's present
                // place.
                shown.move(at);
                pressAndMeasure(static_cast<TemplateDialog&>(shown));
                shown.close();
            });
            QTest::mouseClick(m_window->Button(opener), Qt::LeftButton);
            QVERIFY(settings.Seen());
            // With equal centres, a box wrongly centred on the main window would pass as well.
            QVERIFY(owner.center() != m_window->frameGeometry().center());
        }
        QVERIFY(box.isValid());
        // Halving odd sizes can cost a pixel on each axis, and two in total are allowed. For an
        // owner centre of (349, 231), a box at (350, 232) passes and one at (351, 232) does not.
        QVERIFY2((box.center() - owner.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box centre %1,%2, owner centre %3,%4")
                                .arg(box.center().x())
                                .arg(box.center().y())
                                .arg(owner.center().x())
                                .arg(owner.center().y())));
    }

    void endingKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ends");
        // A stray Esc must not end the program with its port open.
        QTest::newRow("Esc does not end") << int(Qt::Key_Escape) << false;
        // It plays, which without a port asks to connect.
        QTest::newRow("Enter in the segment field does not end") << int(Qt::Key_Return) << false;
    }
    void endingKeys() {
        QFETCH(int, key);
        QFETCH(bool, ends);
        const MessageRecorder messages;
        CVoiceCtlDlg& w = *m_window;
        w.hide();
        bool visibleAfterKey = false;
        // Runs once the window's run has started.
        QTimer::singleShot(0, &w, [&] {
            w.Edit(IDC_SEGMENT)->setFocus();
            QTest::keyClick(w.Edit(IDC_SEGMENT), Qt::Key(key));
            visibleAfterKey = w.isVisible();
            if (visibleAfterKey)
                w.close();
        });
        QCOMPARE(w.DoModal(), IDCANCEL);
        QCOMPARE(visibleAfterKey, !ends);
        QCOMPARE(messages.texts,
                 key == Qt::Key_Return ? QStringList{"请连接设备：先打开串口"} : QStringList{});
    }

    void closeItemEndsTheRun() {
        CVoiceCtlDlg& w = *m_window;
        w.hide();
        // The first item closes the window. There is no other close here, so if the item did
        // nothing DoModal would not return.
        QTimer::singleShot(0, &w, [&] { w.WindowMenu()->actions().first()->trigger(); });
        QCOMPARE(w.DoModal(), IDCANCEL);
    }

    void redHintOnEveryPaint() {
        // Painted at client pixel (400, 430): red pixels start there, none above or left
        // outside the buttons, whose icons may hold red too.
        QRegion buttons;
        for (const QPushButton* button : m_window->findChildren<QPushButton*>())
            buttons += button->geometry();
        // A second grab paints again, so a hint drawn only the first time is caught.
        for (int paint = 0; paint < 2; ++paint) {
            const QImage image = m_window->grab().toImage();
            // Starting at the image size makes a paint without red fail both checks. The two
            // minima are independent and may come from different pixels.
            int top = image.height(), left = image.width();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (IsRed(image.pixelColor(x, y)) && !buttons.contains(QPoint(x, y))) {
                        top = std::min(top, y);
                        left = std::min(left, x);
                    }
            // The slack is for the gap between the text's origin and its first glyph pixels: up to
            // 9 pixels down and 3 across. Red above or left of the origin fails.
            QVERIFY2(top >= 430 && top < 440, qPrintable(QString::number(top)));
            QVERIFY2(left >= 400 && left < 404, qPrintable(QString::number(left)));
        }
    }

private:
    std::unique_ptr<ScratchSettings> m_settings;
    // Declared after the settings, so the default destruction order also takes the window first.
    std::unique_ptr<CVoiceCtlDlg> m_window;
};

// Makes the QApplication that widgets need. The moc output has to be included here because the
// Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
