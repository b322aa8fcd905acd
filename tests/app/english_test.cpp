// The interface in English, as `--lang en` or an English locale gives it: every window shows
// English texts only, message boxes speak English with English buttons, and the status and
// messages of a real session against the simulator are English.

#include "app/about_dlg.h"
#include "app/commissioning_wnd.h"
#include "app/connect_dlg.h"
#include "app/traffic_log_wnd.h"
#include "app/translators.h"
#include "app/voice_ctl_dlg.h"
#include "profile/config_profile.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"
#include "tests/app/app_fixture.h"
#include "tests/support/widget_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Every text a person or a screen reader meets in the window: its caption, control texts,
// list items, group titles, names, and the items of its menus.
QStringList ShownTexts(const QWidget& window) {
    QStringList texts{window.windowTitle()};
    // findChildren returns descendants only, so the window is put in by hand. Its own accessible
    // name and actions are then read like those of its children.
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>())
        widgets << child;
    // The text typed into a line edit is not collected, nor are the cells of a table, which are
    // items and not widgets; a test that cares about them has to add them itself.
    for (const QWidget* widget : widgets) {
        texts << widget->accessibleName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            texts << Items(combo);
        // A menu is a widget whose actions are its items, so this reaches the menus found among
        // the children as well as actions put on a control directly.
        for (const QAction* action : widget->actions())
            texts << action->text();
    }
    // Widgets without an accessible name and actions without text each leave an empty string.
    // Dropping them keeps the list to texts that are really there.
    texts.removeAll(QString());
    return texts;
}

// Gives back the offending texts themselves, in their order, so an empty list means that none was
// found. Only Han characters count: full-width punctuation such as "：" belongs to no single script
// and does not make a text Chinese here.
QStringList WithHan(const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts)
        for (const QChar c : text)
            if (c.script() == QChar::Script_Han) {
                found << text;
                // Leaves the loop over the characters only, so a text is listed once however many
                // Han characters it has: "端口:COM3" is added at its first character and the search
                // goes on with the next text.
                break;
            }
    return found;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

} // namespace

// Lets a std::function travel through a test data column. The macro specialises a Qt template, so
// it has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(WindowMaker)

class EnglishTest : public WindowTest {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_translation = std::make_unique<UiTranslation>(UiLanguage::English);
        // When initTestCase fails, Qt Test runs none of the test functions, so a missing
        // translation shows as this one failure and not as a wrong text in each test.
        QVERIFY(m_translation->Installed());
    }

    // Qt Test pairs these slots by name: the one ending in _data fills the table, then the test
    // runs once for each row.
    void eachWindowOpensInEnglish_data();
    void eachWindowOpensInEnglish();
    void windowMenuIsEnglish();
    void trafficLogIsEnglish();
    void commissioningRunIsEnglish();
    void messageBoxHasEnglishTextAndButton();
    void failedSaveOfTheTrafficLogIsEnglish();
    void sessionAgainstTheSimulatorIsEnglish();
    void portsNotOfferedAreExplainedInEnglish();
    void adapterBackIsToldInEnglish();
    void settingsMessagesAreEnglish_data();
    void settingsMessagesAreEnglish();
    void readBackThatDiffersIsGoodEnglish_data();
    void readBackThatDiffersIsGoodEnglish();

private:
    // Held by the test object and not by initTestCase, because the tests that run later depend on
    // it.
    std::unique_ptr<UiTranslation> m_translation;
};

// The rows hold functions that make a window, not windows. The whole table is filled before the
// first row runs, so a window is built only when its own row's turn comes and no other row's
// window stands beside it.
void EnglishTest::eachWindowOpensInEnglish_data() {
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("somewhere"); // texts the window must show
    QTest::addColumn<QString>("screenshot");
    // "Plain" and "Modbus RTU" can both be asked for, though the protocol box shows one at a time,
    // because ShownTexts takes all the items of a combo box.
    QTest::newRow("main window") << WindowMaker([] { return std::make_unique<CVoiceCtlDlg>(); })
                                 << "Talvenco - Recording Software - ZARQ"
                                 << QStringList{"Open Port…",
                                                "Close Port",
                                                "Unified Settings…",
                                                "Per-Channel Settings…",
                                                "Play",
                                                "Loop Play",
                                                "Stop Loop",
                                                "Volume Up",
                                                "Volume Down",
                                                "Previous",
                                                "Next",
                                                "Pause",
                                                "Stop",
                                                "RS-485 On",
                                                "MP3 Off",
                                                "Spare 2",
                                                "Playback Control",
                                                "Device Control",
                                                "Not connected",
                                                "Plain",
                                                "Modbus RTU",
                                                "Track:",
                                                "Status:"}
                                 << "main_window_en";
    QTest::newRow("About box") << WindowMaker([] { return std::make_unique<CAboutDlg>(QIcon()); })
                               << "About ORVANTIS"
                               << QStringList{"ORVANTIS version 1.0",
                                              "Copyright (C) 2026 The ORVANTIS developers",
                                              "No warranty. Free software: GPL-3.0-or-later.",
                                              "Source code: https://orvantis.org", "OK"}
                               << "about_box_en";
    QTest::newRow("port dialog") << WindowMaker([] { return std::make_unique<CConnectDlg>(); })
                                 << "Connect" << QStringList{"Port:", "OK", "Cancel"}
                                 << "port_dialog_en";
    QTest::newRow("unified settings")
        << WindowMaker([] { return std::make_unique<CUnifiedSetDlg>(); }) << "Unified Settings"
        << QStringList{"Input Mode", "Close: play once", "Gray, negative",
                       "Queue",      "Preempt",          "Uninterrupted",
                       "Baud:",      "9600 BPS",         "Read",
                       "Write",      "RS-485",           "MP3 play"}
        << "unified_set_dlg_en";
    QTest::newRow("per-channel settings")
        << WindowMaker([] { return std::make_unique<CChannelSetDlg>(); }) << "Per-Channel Settings"
        << QStringList{"Input 1",           "Input 16",   "Input mode:",   "Play:",
                       "Change: play once", "Open: stop", "Communication", "Switches"}
        << "channel_set_dlg_en";
}

void EnglishTest::eachWindowOpensInEnglish() {
    // Values are fetched by column name and type, so both must match the addColumn calls of the
    // data function exactly.
    QFETCH(WindowMaker, make);
    QFETCH(QString, caption);
    QFETCH(QStringList, somewhere);
    QFETCH(QString, screenshot);
    // The pointer owns the window, so it is destroyed at the end of the row, also when a failed
    // check returns early.
    const std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(), caption);
    const QStringList texts = ShownTexts(*window);
    // Whole texts are compared: "Loop Play" does not satisfy a search for "Play". The missing text
    // is printed on failure.
    for (const QString& text : somewhere)
        QVERIFY2(texts.contains(text), qPrintable(text));
    // The two checks complete each other. The expected texts alone would miss a label left in
    // Chinese, and the search for Han alone would pass a window that shows nothing.
    QCOMPARE(WithHan(texts), QStringList{});
    SaveScreenshot(*window, screenshot);
}

void EnglishTest::windowMenuIsEnglish() {
    QStringList items;
    for (const QAction* action : m_window->WindowMenu()->actions())
        items << action->text();
    // Compares the complete menu, so order counts and an added item fails the test. The empty
    // string is an entry without text, as a separator is, and the "&" marks the shortcut letter,
    // which text() keeps.
    QCOMPARE(items, (QStringList{"Close", "Traffic &Log", "Commission Units…", QString(),
                                 "&About ORVANTIS…"}));
}

void EnglishTest::trafficLogIsEnglish() {
    // Other tests use TrafficLog() without this action; it is triggered here because the wait for
    // exposure needs the window on screen.
    m_window->ShowTrafficLogAction()->trigger();
    QWidget& log = *m_window->TrafficLog();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    QCOMPARE(log.windowTitle(), QStringLiteral("Traffic Log"));
    const QStringList texts = ShownTexts(log);
    // The literals are decoded as UTF-8 because of the "…" in "Save…", which is three bytes but
    // one character.
    for (const char* button : {"Copy", "Save…", "Clear"})
        QVERIFY2(texts.contains(QString::fromUtf8(button)), button);
    QCOMPARE(WithHan(texts), QStringList{});
    SaveScreenshot(log, QStringLiteral("traffic_log_en"));
}

void EnglishTest::commissioningRunIsEnglish() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString profile = folder.filePath(QStringLiteral("site.json"));
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Fields not named in the initialiser keep their defaults, so the profile differs from a
    // default block in baudCode alone.
    file.write(
        QByteArray::fromStdString(ConfigProfileText(EncodeUnifiedBlock({.baudCode = 0xB8}))));
    // QFile buffers what is written. Without the close, LoadProfile could find the file empty or
    // cut short.
    file.close();
    m_window->CommissioningAction()->trigger();
    CCommissioningWnd& run = *m_window->Commissioning();
    QVERIFY(QTest::qWaitForWindowExposed(&run));
    QVERIFY(run.LoadProfile(profile));
    run.SetBackupFolder(folder.path());
    run.SetFirstId(5);
    // The run is started before the adapter is plugged in, so the unit arrives while the run is
    // already going. The first ID set above, 5, is the one the result names: "Done (ID 5 after a
    // restart)".
    run.OnStart();
    m_ports->Plug(1, "unit");
    // Keeps the event loop turning and looks again until the row is there, for 15 seconds at most.
    // The reading of row 0 below relies on it.
    QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, 15000);
    QCOMPARE(run.windowTitle(), QStringLiteral("Commission Units"));
    QStringList texts = ShownTexts(run);
    // Header and cell texts belong to table items, which ShownTexts does not see, so they are
    // added here. Both the expected texts and the search for Han then cover them.
    for (int column = 0; column < run.m_table->columnCount(); ++column)
        texts << run.m_table->horizontalHeaderItem(column)->text()
              << run.m_table->item(0, column)->text();
    for (const char* text :
         {"Profile:", "Keep each unit’s ID", "Backup folder:", "Start", "Next", "Retry",
          "Save Table…", "Time", "Old ID", "New ID", "Result", "Done (ID 5 after a restart)"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    // Only the beginning is compared, up to the space after the full stop, so whatever the status
    // says next is left open.
    QVERIFY2(run.StatusText().startsWith(QStringLiteral("COM1: Done (ID 5 after a restart). ")),
             qPrintable(run.StatusText()));
    QCOMPARE(WithHan(texts), QStringList{});
    SaveScreenshot(run, QStringLiteral("commissioning_run_en"));
}

void EnglishTest::messageBoxHasEnglishTextAndButton() {
    QString title, text;
    QStringList buttons;
    // The driver must exist before the click. The box is modal, so mouseClick does not return
    // until it is closed, and the texts have to be taken and OK pressed from inside this callback.
    const ModalDriver driver([&](QDialog& shown) {
        auto& box = static_cast<QMessageBox&>(shown);
        title = box.windowTitle();
        text = box.text();
        for (const QAbstractButton* button : box.buttons())
            buttons << button->text();
        SaveScreenshot(box, QStringLiteral("message_box_en"));
        box.button(QMessageBox::Ok)->click();
    });
    // A command with no port open.
    QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
    QVERIFY(driver.Seen());
    QCOMPARE(title, QApplication::applicationDisplayName());
    QCOMPARE(text, QStringLiteral("Please connect the device: open its port first."));
    // An exact match: a second button or a caption with a shortcut mark, "&OK", would fail.
    QCOMPARE(buttons, QStringList{"OK"});
}

void EnglishTest::failedSaveOfTheTrafficLogIsEnglish() {
    const MessageRecorder messages;
    const QTemporaryDir dir;
    // Opening a file for writing does not create its folder, so the save must fail, whoever runs
    // the test.
    const QString path = dir.filePath(QStringLiteral("no-such-folder/traffic.txt"));
    QVERIFY(!m_window->TrafficLog()->SaveTo(path));
    QCOMPARE(messages.texts,
             QStringList{
                 QStringLiteral("Cannot save the traffic log: %1 cannot be created.").arg(path)});
}

void EnglishTest::sessionAgainstTheSimulatorIsEnglish() {
    ZarqDevice& device = m_ports->Add(1);
    Connect();
    QCOMPARE(m_window->Text(IDC_STATUS)->text(),
             QStringLiteral("Connected: COM1 at 9600 baud, ID 1"));

    // Recording starts after the connection is made, so the list holds just what the lost line
    // causes, and the comparison allows one message only.
    const MessageRecorder messages;
    device.Stop(); // the line is lost under the next command
    QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
    QCOMPARE(messages.texts,
             QStringList{"Serial port lost. Check the cable, then open the port again."});
    QCOMPARE(m_window->Text(IDC_STATUS)->text(), QStringLiteral("Not connected"));
}

// The widest names: the notice fits beside its button, whole.
void EnglishTest::adapterBackIsToldInEnglish() {
    // The same adapter name is given to both Plug calls under different port numbers. That is how
    // COM29 can be announced as the return of COM28.
    ZarqDevice& device = m_ports->Plug(28, "usb-FTDI_A50285BI");
    Connect();
    const MessageRecorder messages;
    device.Stop();
    // The command runs into the stopped device, so the line is already lost in the program before
    // the adapter is taken away and comes back.
    QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
    m_ports->Unplug(28);
    m_ports->Plug(29, "usb-FTDI_A50285BI");
    QTRY_VERIFY_WITH_TIMEOUT(m_window->m_btnReconnect->isVisible(), 10000);
    QCOMPARE(m_window->m_btnReconnect->text(), QStringLiteral("Reconnect"));
    const QLabel* status = m_window->Text(IDC_STATUS);
    QCOMPARE(status->text(), QStringLiteral("COM29 is back (was COM28)"));
    QCOMPARE(status->toolTip(), QString());
    // right() is the last column inside the rectangle: a label at 10 that is 100 wide ends at 109,
    // so a button starting at 110 passes and one starting at 109 overlaps. The check after it
    // makes sure the button's caption is not cut.
    QVERIFY(status->geometry().right() < m_window->m_btnReconnect->geometry().left());
    QVERIFY(m_window->m_btnReconnect->width() >=
            m_window->m_btnReconnect->fontMetrics().horizontalAdvance(QStringLiteral("Reconnect")));
    SaveScreenshot(*m_window, QStringLiteral("102 adapter back, English"));
}

void EnglishTest::portsNotOfferedAreExplainedInEnglish() {
    m_ports->Add(1);
    Connect(); // this program holds COM1 now
    // Nothing is created under this name, so the link made for COM3 leads nowhere.
    const std::string gone = m_ports->PathOf(1) + "-gone";
    m_ports->Link(3, gone);
    QStringList labels;
    QStringList withHan;
    Connect([&](CConnectDlg& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        // Taken while the dialog is open, since its widgets can be read only then. The comparisons
        // wait until Connect has returned, as a failed check inside the callback would leave only
        // the callback.
        withHan = WithHan(ShownTexts(dialog));
        SaveScreenshot(dialog, QStringLiteral("port_dialog_ports_not_offered_en"));
        // Neither port is on offer, one being in use here and the other a dead link, so there is
        // nothing to accept and the dialog has to be dismissed.
        dialog.reject();
    });
    // Both reasons stand in one label, so the line break and the order of the ports are part of
    // the comparison. Passing both paths in one arg() call fills them in a single pass, and a "%2"
    // inside the first path would stay as it is.
    const QString explained =
        QStringLiteral("COM1: open in this program; close the port first\nCOM3 (%1 → %2): "
                       "invalid link")
            .arg(QString::fromStdString(m_ports->PathOf(3)), QString::fromStdString(gone));
    QVERIFY2(labels.contains(explained), qPrintable(labels.join('|')));
    QCOMPARE(withHan, QStringList{});
}

void EnglishTest::settingsMessagesAreEnglish_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("write without a port")
        << false << IDC_UNIFIED_WRITE << "Please connect the device: open its port first.";
    QTest::newRow("read") << true << IDC_UNIFIED_READ << "Settings read.";
    QTest::newRow("write") << true << IDC_UNIFIED_WRITE
                           << "Settings written. Power-cycle the controller to apply them.";
}

void EnglishTest::settingsMessagesAreEnglish() {
    QFETCH(bool, connected);
    QFETCH(int, button);
    QFETCH(QString, message);
    // The row without a port skips this, so its click has to end in the request to open one.
    if (connected) {
        m_ports->Add(1);
        Connect();
    }
    const MessageRecorder messages;
    // Shown without a nested event loop, so the test goes on by itself. As a local object with a
    // parent it is destroyed at the end of the test, ahead of the main window, which therefore
    // never deletes it.
    CUnifiedSetDlg dialog(m_window.get());
    dialog.show();
    QTest::mouseClick(dialog.Button(button), Qt::LeftButton);
    QCOMPARE(messages.texts, QStringList{message});
    // Looked at after the exchange, so texts changed by the read or the write are covered too.
    QCOMPARE(WithHan(ShownTexts(dialog)), QStringList{});
}

// Parts that differ are joined with "and", and one part takes "differs".
void EnglishTest::readBackThatDiffersIsGoodEnglish_data() {
    QTest::addColumn<QString>("typedId");
    QTest::addColumn<bool>("rs485");
    QTest::addColumn<QString>("message");
    // The simulated unit has ID 1, so 7 always differs from what is read back. RS-485 unticked
    // agrees with the unit and stays out of the message; ticked, as in the next row, it becomes
    // the second part.
    QTest::newRow("one part") << "7" << false
                              << "Writing the settings failed: the device ID read back differs "
                                 "from what was written.";
    QTest::newRow("two parts") << "7" << true
                               << "Writing the settings failed: the device ID and RS-485 read "
                                  "back differ from what was written.";
}

void EnglishTest::readBackThatDiffersIsGoodEnglish() {
    QFETCH(QString, typedId);
    QFETCH(bool, rs485);
    QFETCH(QString, message);
    ZarqOptions options;
    // The unit answers the write but does not keep it, so the read back brings the old values and
    // the dialog has a difference to report.
    options.faults.forgetWrites = true;
    m_ports->Add(1, options);
    Connect();
    const MessageRecorder messages;
    CUnifiedSetDlg dialog(m_window.get());
    dialog.ShowUnit();
    dialog.show();
    // Typed after ShowUnit, so these values are what the write finds in the controls. setChecked
    // sets the state and does not toggle it, so the result does not hang on what the box showed
    // before.
    dialog.Edit(IDC_UNIFIED_DEV_ID)->setText(typedId);
    dialog.Check(IDC_UNIFIED_485)->setChecked(rs485);
    QTest::mouseClick(dialog.Button(IDC_UNIFIED_WRITE), Qt::LeftButton);
    QCOMPARE(messages.texts, QStringList{message});
}

// Supplies main() with a QApplication, which widgets need. The .moc is included below because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(EnglishTest)
#include "english_test.moc"
