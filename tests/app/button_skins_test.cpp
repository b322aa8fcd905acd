// The five skinned buttons of the main window: their clicks, icons and pixels.

#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "res/dialog_102.h"
#include "res/dialog_131.h"
#include "tests/app/app_fixture.h"
#include "tests/controls/skin_test_support.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// Checks the five skinned buttons of the window on three levels: what a mouse click sets off,
// which controls are of the skinned type with what icon, and which pixels they paint. Each test
// starts with a fresh window from init(). The click test also needs a device, so it calls
// ShowWindow() and then Connect(), and creates its two observers after that, so that they see
// nothing of the connecting itself. The icon test and the pixel test run over the same table of
// buttons.
constexpr int kIconSide = 32;
constexpr int kIconGap = 3; // from the button's left edge
const QColor kWindowBackground(0, 128, 128);

// Counts the dialogs that show while it lives and cancels each one at once.
class DialogCanceller : public QObject {
public:
    // Installed on the application object, the filter also sees dialogs that do not exist yet,
    // wherever a handler creates them.
    DialogCanceller() { qApp->installEventFilter(this); }
    ~DialogCanceller() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Show events arrive here for child widgets and other windows too; the cast and isWindow()
        // leave the top-level dialogs.
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            ++shown;
            // Queued, because the Show event comes before a modal dialog has started its own event
            // loop. A reject at this point would have no loop to end; the queued one is delivered
            // inside it.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        // False passes the event on, so the dialog really shows before it is cancelled.
        return false;
    }
};

// What a click of each button does, as the test sees it.
enum class Effect { DialogShown, FrameSent, PortClosed };

} // namespace

// Lets the enum be stored in a test data column; the macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Effect)

class ButtonSkinsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_window = std::make_unique<CVoiceCtlDlg>(); }
    // The window goes first, while the simulated ports it may be connected to still exist. In
    // tests without Connect() m_ports is null and its reset does nothing.
    void cleanup() {
        m_window.reset();
        m_ports.reset();
    }

    // Pressed through the window system, as an operator's mouse would.
    void everyClickRunsTheHandler_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("count");
        struct Row {
            const char* name;
            int button;
            Effect effect;
            bool idempotent; // a second run leaves nothing more to see
        };
        const Row rows[] = {
            {"打开串口", IDC_OPEN_PORT, Effect::DialogShown, false},
            {"关闭串口", IDC_CLOSE_PORT, Effect::PortClosed, true},
            {"停止", IDC_STOP, Effect::FrameSent, false},
            {"统一设置", IDC_UNIFIED_SET, Effect::DialogShown, false},
            {"分路设置", IDC_CHANNEL_SET, Effect::DialogShown, false},
        };
        for (const Row& row : rows) {
            QTest::addRow("%s click", row.name) << row.button << false << row.effect << 1;
            QTest::addRow("%s double click", row.name)
                << row.button << true << row.effect << (row.idempotent ? 1 : 2);
        }
    }
    void everyClickRunsTheHandler() {
        QFETCH(int, button);
        QFETCH(bool, doubleClick);
        QFETCH(Effect, effect);
        QFETCH(int, count);
        ShowWindow();
        ZarqDevice& device = Connect();
        QVERIFY(g_hPort);
        const MessageRecorder messages;
        const DialogCanceller dialogs;

        const QPoint pos = m_window->Control(button)->geometry().center();
        if (doubleClick)
            QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, pos);
        else
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, pos);

        switch (effect) {
        case Effect::DialogShown:
            QCOMPARE(dialogs.shown, count);
            // A settings dialog reads the unit as it opens; the port dialog sends nothing.
            QCOMPARE(device.Frames().size(), std::size_t(button == IDC_OPEN_PORT ? 0 : count));
            break;
        case Effect::FrameSent: {
            QVERIFY(device.WaitForFrames(std::size_t(count), 2s));
            const std::vector<ReceivedFrame> frames = device.Frames();
            QCOMPARE(frames.size(), std::size_t(count));
            for (const ReceivedFrame& frame : frames)
                QCOMPARE(Hex(frame.bytes), QStringLiteral("F0 01 05 0A 00 "));
            break;
        }
        case Effect::PortClosed:
            QVERIFY(!g_hPort);
            break;
        }
        if (effect != Effect::DialogShown)
            QCOMPARE(dialogs.shown, 0);
        QCOMPARE(messages.texts, QStringList());
    }

    void onlyTheFiveAreSkinned() {
        const QList<int> skinned{IDC_OPEN_PORT, IDC_CLOSE_PORT, IDC_UNIFIED_SET, IDC_CHANNEL_SET,
                                 IDC_STOP};
        // Walks the window's whole template, so a push button that gains or loses the skin by
        // mistake fails here under its own caption.
        for (const ControlTemplate& row : kDialog102.controls) {
            if (row.kind != ControlKind::PushButton)
                continue;
            const bool isSkin = qobject_cast<CSkinButton*>(m_window->Control(row.id)) != nullptr;
            QVERIFY2(isSkin == skinned.contains(row.id), row.text);
        }
        QVERIFY(!qobject_cast<CSkinButton*>(m_window->m_btnPlay));
        // Same order as `skinned`: entry i of both lists must be the same widget, which ties each
        // member to its control id.
        const QList<CSkinButton*> members{m_window->m_btnOpenPort, m_window->m_btnClosePort,
                                          m_window->m_btnUnifiedSet, m_window->m_btnChannelSet,
                                          m_window->m_btnStop};
        for (qsizetype i = 0; i < skinned.size(); ++i)
            QCOMPARE(static_cast<QWidget*>(members[i]), m_window->Control(skinned[i]));
    }

    void iconsOfTheSkinnedButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("hasIcon");
        QTest::newRow("打开串口") << IDC_OPEN_PORT << true;
        QTest::newRow("关闭串口") << IDC_CLOSE_PORT << true;
        QTest::newRow("停止") << IDC_STOP << false;
        QTest::newRow("统一设置") << IDC_UNIFIED_SET << true;
        QTest::newRow("分路设置") << IDC_CHANNEL_SET << true;
    }
    void iconsOfTheSkinnedButtons() {
        QFETCH(int, button);
        QFETCH(bool, hasIcon);
        const auto& skin = *qobject_cast<CSkinButton*>(m_window->Control(button));
        const ButtonIcon& in = IconOf(skin, 0);
        QCOMPARE(in.icon.isNull(), !hasIcon);
        // A button without an icon must report size 0 by 0, not an empty 32 by 32 area.
        QCOMPARE(in.width, hasIcon ? std::uint32_t(kIconSide) : 0u);
        QCOMPARE(in.height, hasIcon ? std::uint32_t(kIconSide) : 0u);
        QVERIFY(IconOf(skin, 1).icon.isNull()); // the one icon serves every state
    }

    // A window background unlike every button colour, so a colour fill would show.
    void framesAndIconsOverTheWindowBackground_data() { iconsOfTheSkinnedButtons_data(); }
    void framesAndIconsOverTheWindowBackground() {
        QFETCH(int, button);
        QFETCH(bool, hasIcon);
        // Set before the window is shown, so that the first painting already uses it.
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, kWindowBackground);
        m_window->setPalette(palette);
        ShowWindow();
        m_window->Edit(IDC_SEGMENT)->setFocus(); // no focus rectangle over the icon
        const QImage shot = Shot(*m_window);
        auto& skin = *qobject_cast<CSkinButton*>(m_window->Control(button));
        // In window coordinates, so a point inside the button is found in the picture of the
        // window by adding topLeft().
        const QRect g = skin.geometry();
        // Colours as plain RGB: a palette colour may be held in another colour model.
        const auto at = [&](int x, int y) {
            return QColor(shot.pixel(g.topLeft() + QPoint(x, y)));
        };
        const auto role = [&](QPalette::ColorRole r) {
            return QColor(skin.palette().color(r).rgb());
        };

        // The raised frame: highlight, 3-D light, then dark shadow and shadow inside it.
        QCOMPARE(at(0, 0), role(QPalette::Light));
        QCOMPARE(at(1, 1), role(QPalette::Midlight));
        QCOMPARE(at(g.width() - 1, g.height() - 1), role(QPalette::Shadow));
        QCOMPARE(at(g.width() - 2, g.height() - 2), role(QPalette::Dark));
        // Inside the frame and left of the icon lies the window's own background.
        for (int y = 2; y < g.height() - 2; ++y)
            QCOMPARE(at(2, y), kWindowBackground);
        // The frame is two pixels wide, so x = 2 is the first column inside it. With the icon
        // starting at x = 3, that column stays free even on buttons with an icon; this point
        // checks the opposite upper corner.
        QCOMPARE(at(g.width() - 3, 2), kWindowBackground);

        if (!hasIcon)
            return;
        // ARGB32 holds colours not multiplied by alpha, so the pixels can be read and compared
        // directly.
        const QImage icon = IconOf(skin, 0)
                                .icon.pixmap(QSize(kIconSide, kIconSide))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        // The icon is centred vertically, rounded down: a button 41 high would give (41 - 32) / 2
        // = 4.
        const int top = (g.height() - kIconSide) / 2;
        int opaque = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (const QRgb c = icon.pixel(x, y); qAlpha(c) == 255) {
                    // Partly transparent pixels are left out, as they mix with the background and
                    // match neither colour.
                    ++opaque;
                    QCOMPARE(at(kIconGap + x, top + y), QColor(c));
                }
        // Without this, a fully transparent icon would pass with no pixel compared.
        QVERIFY(opaque > 0);
    }

    // "停止" has no default-button look among its row: its outer edge is the dark grey of an
    // ordinary frame, not black; the top row keeps its black edge.
    void stopHasNoDefaultLook() {
        ShowWindow();
        m_window->Edit(IDC_SEGMENT)->setFocus();
        const QImage shot = Shot(*m_window);
        const auto corner = [&](int id) {
            const QRect g = m_window->Control(id)->geometry();
            return QColor(shot.pixel(g.bottomRight()));
        };
        const QPalette window = m_window->palette();
        QCOMPARE(corner(IDC_STOP), QColor(window.color(QPalette::Dark).rgb()));
        QVERIFY(corner(IDC_STOP) != QColor(window.color(QPalette::Shadow).rgb()));
        QCOMPARE(corner(IDC_OPEN_PORT), QColor(window.color(QPalette::Shadow).rgb()));
        QVERIFY(!m_window->m_btnStop->isDefault());
    }

    // Compares nothing; the picture is for looking at.
    void screenshot() {
        ShowWindow();
        SaveScreenshot(*m_window, QStringLiteral("main_window_button_skins"));
    }

private:
    // Needed before clicks and pictures: show() creates the native window that windowHandle()
    // returns, and the wait lasts until it is exposed.
    void ShowWindow() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // "确定" in the port dialog with COM1, a simulated device, selected.
    ZarqDevice& Connect() {
        m_ports = std::make_unique<SimulatedPorts>();
        ZarqDevice& device = m_ports->Add(1);
        // Must exist before the click below, which does not return until the modal dialog has been
        // ended.
        const ModalDriver driver([](QDialog& dialog) {
            QTest::mouseClick(static_cast<TemplateDialog&>(dialog).Button(IDC_PORT_OK),
                              Qt::LeftButton);
        });
        m_window->m_btnOpenPort->click();
        // Drops the probes of the connection scan, so that the tests count from zero.
        device.ClearFrames();
        return device;
    }

    std::unique_ptr<SimulatedPorts> m_ports;
    std::unique_ptr<CVoiceCtlDlg> m_window;
};

QTEST_MAIN(ButtonSkinsTest)
#include "button_skins_test.moc"
