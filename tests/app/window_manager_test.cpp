// The windows under a real window manager (openbox on Xvfb, started by
// window_manager_test.sh): what the manager offers for each window, and where the traffic
// log opens.

#include "app/about_dlg.h"
#include "app/traffic_log_wnd.h"
#include "app/voice_ctl_dlg.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"
#include "tests/app/app_fixture.h"
#include "ui/message_box.h"

#include <QAction>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Asks the X server, over Qt's own xcb connection, which actions the window manager grants a
// window, and checks that the main window, the dialogs and a message box are offered no maximize.
// AllowedActions reads the property as atoms and AtomName turns them into text; ManagedActions
// repeats that until the manager has written the property. The last test compares frame rectangles
// instead, once the manager has placed the windows. All of it needs the xcb platform, which
// initTestCase checks first.
xcb_connection_t* Connection() {
    // The connection stays Qt's: nothing here may disconnect it.
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = Connection();
    // The 0 (only_if_exists) lets the server create an unknown name, so XCB_ATOM_NONE comes back
    // only when the request itself fails.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::strlen(name), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb hands the reply over as malloc'ed memory; a null reply is fine for free().
    std::free(reply);
    return atom;
}

QString AtomName(xcb_atom_t atom) {
    xcb_connection_t* c = Connection();
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    // Stays empty when the server rejects the atom. The name in the reply has no terminating zero,
    // so its length is passed along.
    QString name;
    if (reply)
        name = QString::fromLatin1(xcb_get_atom_name_name(reply),
                                   xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// The actions the window manager allows on the window (_NET_WM_ALLOWED_ACTIONS), once it
// has managed it; empty until then.
QStringList AllowedActions(const QWidget& window) {
    xcb_connection_t* c = Connection();
    // Reads from offset 0 at most 64 units of 32 bits, that is 64 atoms, and leaves the property
    // in place. A property not yet set gives a reply of length zero, hence an empty list.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()),
                         Atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QStringList names;
    if (reply) {
        // The value length counts bytes and an atom takes four: 12 bytes give three names, each
        // fetched by a further round trip.
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            names << AtomName(atoms[i]);
    }
    std::free(reply);
    return names;
}

// Polls for up to 5 s while events run, keeping the latest reading. After a timeout the list is
// empty, and the callers' check for the close action then fails.
QStringList ManagedActions(const QWidget& window) {
    QStringList actions;
    (void)QTest::qWaitFor([&] { return !(actions = AllowedActions(window)).isEmpty(); }, 5000);
    return actions;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>(QWidget* owner)>;

} // namespace

// Lets the test table carry the maker in a QVariant; it specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(WindowMaker)

class WindowManagerTest : public WindowTest {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // A window of fixed size offers no maximize (a maximized fixed window would only move to
    // the corner); it can still be moved and closed.
    void fixedSizeWindowsOfferNoMaximize_data() {
        // Rows hold makers, not windows, so that each dialog is built in the test body with the
        // current main window as its owner.
        QTest::addColumn<WindowMaker>("make");
        QTest::newRow("About box") << WindowMaker(
            [](QWidget* owner) { return std::make_unique<CAboutDlg>(QIcon(), owner); });
        QTest::newRow("port dialog")
            << WindowMaker([](QWidget* owner) { return std::make_unique<CConnectDlg>(owner); });
        QTest::newRow("unified settings")
            << WindowMaker([](QWidget* owner) { return std::make_unique<CUnifiedSetDlg>(owner); });
        QTest::newRow("per-channel settings")
            << WindowMaker([](QWidget* owner) { return std::make_unique<CChannelSetDlg>(owner); });
    }
    void fixedSizeWindowsOfferNoMaximize() {
        QFETCH(WindowMaker, make);
        // The main window goes first, then the row's dialog, which is destroyed at the end of its
        // pass, before its owner.
        for (const bool mainWindow : {true, false}) {
            std::unique_ptr<QWidget> dialog = mainWindow ? nullptr : make(m_window.get());
            const QWidget& window = mainWindow ? *m_window : *dialog;
            if (dialog)
                dialog->show();
            const QStringList actions = ManagedActions(window);
            // Must come before the loop below, which an empty list would pass.
            QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
                     qPrintable(actions.join(' ')));
            QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")),
                     qPrintable(actions.join(' ')));
            // The prefix covers both the _HORZ and the _VERT action.
            for (const QString& action : actions)
                QVERIFY2(!action.startsWith(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")) &&
                             action != QStringLiteral("_NET_WM_ACTION_RESIZE"),
                         qPrintable(actions.join(' ')));
        }
    }

    void messageBoxOffersNoMaximize() {
        QStringList actions;
        // Set up before ShowMessage, which holds this function until the box closes: the actions
        // are read while the box is up, then the click on OK ends it.
        const ModalDriver driver([&](QDialog& box) {
            actions = ManagedActions(box);
            static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        });
        ShowMessage(m_window.get(), MessageKind::Failure, QStringLiteral("请连接设备：先打开串口"));
        QVERIFY(driver.Seen());
        QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
                 qPrintable(actions.join(' ')));
        for (const QString& action : actions)
            QVERIFY2(!action.startsWith(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")),
                     qPrintable(actions.join(' ')));
    }

    // Where the screen has room, beside the main window; where it has not, still on the
    // screen and off the main window.
    void trafficLogOpensBesideTheMainWindow_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("room on the right") << QPoint(20, 20);
        QTest::newRow("top left of a small screen's worth") << QPoint(0, 0);
        QTest::newRow("near the bottom right") << QPoint(1200, 560);
    }
    void trafficLogOpensBesideTheMainWindow() {
        QFETCH(QPoint, at);
        m_window->move(at);
        // The log is placed relative to the main window, so that window must be on the screen and
        // settled before the action is triggered.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Where the manager lets it be; the log then finds its place from there.
        (void)QTest::qWaitFor([&] { return m_window->frameGeometry().topLeft() == at; }, 1000);
        m_window->ShowTrafficLogAction()->trigger();
        CTrafficLogWnd& log = *m_window->TrafficLog();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QTest::qWait(100); // the manager's placement
        const QRect available = m_window->screen()->availableGeometry();
        const QRect frame = log.frameGeometry();
        const auto shown = [&] {
            return QStringLiteral("log %1,%2 %3x%4, main %5,%6 %7x%8")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .arg(m_window->frameGeometry().x())
                .arg(m_window->frameGeometry().y())
                .arg(m_window->frameGeometry().width())
                .arg(m_window->frameGeometry().height());
        };
        // The frame includes the manager's title bar and borders, so these too must fit on the
        // screen.
        QVERIFY2(available.contains(frame), qPrintable(shown()));
        // Touching edges pass: a main frame 400 wide at x = 20 covers 20 to 419, so a log at 420
        // is clear of it and one at 419 is not.
        QVERIFY2(!frame.intersects(m_window->frameGeometry()), qPrintable(shown()));
    }
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
