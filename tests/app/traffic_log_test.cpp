// "通信记录" beside the main window, offscreen, against the simulator: how it opens, how it
// fills and follows, copy, save, clear and its bound.

#include "app/log_file_failure.h"
#include "app/traffic_history.h"
#include "app/traffic_log_wnd.h"
#include "app/voice_ctl_dlg.h"
#include "app/window_placement.h"
#include "link/serial_port.h"
#include "protocol/traffic_file.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "tests/app/app_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The time field is local time to the millisecond with its offset from UTC, such as
// "2024-05-06T07:08:09.123+08:00 ". The closing space belongs to the pattern, so what a test
// appends to it starts right at the port name.
constexpr auto kTime = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}[+-]\d{2}:\d{2} )";

// The lines shown once the event loop has run.
QStringList Lines(const CTrafficLogWnd& log) {
    QCoreApplication::processEvents();
    // Dropping empty parts makes an empty view give an empty list; split() would otherwise return
    // one empty string, and the check after clearing compares with an empty list.
    return log.m_editLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The line after its time field matches `rest`, a regular expression.
bool LineIs(const QString& line, const QString& rest) {
    // The anchored pattern has to cover the whole line, so text left over at the end fails the
    // match. `rest` is used as a pattern, which is why literal brackets in it are escaped.
    return QRegularExpression(QRegularExpression::anchoredPattern(kTime + rest))
        .match(line)
        .hasMatch();
}

// Builds a record that can be recognised once it is shown. The last field appears in brackets at
// the end of the line, so Numbered(6) gives a line ending in "(6)", and tests tell by that which
// lines survived. The two data bytes hold the same number, high byte first: 300 gives 01 2C.
TrafficRecord Numbered(int n) {
    return {std::chrono::system_clock::now(),
            "COM1",
            "/dev/pts/0",
            9600,
            TrafficKind::Tx,
            Bytes{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)},
            std::to_string(n)};
}

} // namespace

class TrafficLogTest : public WindowTest {
    Q_OBJECT
private slots:
    void opens_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("window menu") << false;
        QTest::newRow("Ctrl+L") << true;
    }
    void opens() {
        QFETCH(bool, byKey);
        m_window->activateWindow();
        // A shortcut of the window is matched only while that window is active, so the Ctrl+L row
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        CTrafficLogWnd& log = *m_window->TrafficLog();
        // The log window exists before it is first shown, which is why the pointer can be
        // dereferenced here.
        QVERIFY(!log.isVisible());
        if (byKey) {
            QTest::keyClick(m_window.get(), Qt::Key_L, Qt::ControlModifier);
        } else {
            const QList<QAction*> items = m_window->WindowMenu()->actions();
            // The search compares text() with the mnemonic still in it, so "(&L)" has to be part
            // of the string. The iterator is checked against end() before it is dereferenced.
            const auto item =
                std::ranges::find(items, QStringLiteral("通信记录(&L)"), &QAction::text);
            QVERIFY(item != items.end());
            // The key is checked on the menu item as well, so both rows are tied to one action.
            QCOMPARE((*item)->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
            (*item)->trigger();
        }
        QVERIFY(log.isVisible());
        QVERIFY(log.isWindow());
        QCOMPARE(log.windowTitle(), QStringLiteral("通信记录"));
        // Non-modal, so that the main window can go on sending commands while the log is open; the
        // session tests below depend on it.
        QCOMPARE(log.windowModality(), Qt::NonModal);
        QVERIFY(m_window->isVisible());
        QCOMPARE(log.m_btnCopy->text(), QStringLiteral("复制"));
        QCOMPARE(log.m_btnSave->text(), QStringLiteral("保存…"));
        QCOMPARE(log.m_btnClear->text(), QStringLiteral("清除"));
    }

    // The columns line up whatever the machine's default monospace face is (a second run
    // of this test makes it one that is not fixed pitch).
    void logsInAFixedPitchFace() {
        m_window->ShowTrafficLogAction()->trigger();
        // QFontInfo describes the face that was really chosen, while QFont holds just the request.
        // Asking the QFont would miss a substitution by a proportional face.
        const QFontInfo face(m_window->TrafficLog()->m_editLog->font());
        QVERIFY2(face.fixedPitch(), qPrintable(face.family()));
        const QFontMetrics metrics(m_window->TrafficLog()->m_editLog->font());
        // Compares a narrow and a wide letter by measurement, in case a face reports fixed pitch
        // but its glyphs differ in width.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("l")),
                 metrics.horizontalAdvance(QStringLiteral("W")));
    }

    // A session: the scan finds the device at 19200, two commands, a configuration read, a
    // silent device; the newest at the bottom.
    void fillsAsExchangesHappen() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->ShowTrafficLogAction()->trigger();
        ZarqOptions options;
        options.rate = 19200;
        ZarqDevice& device = m_ports->Add(1, options);
        Connect();
        m_window->Edit(IDC_SEGMENT)->setText(QStringLiteral("3"));
        QTest::mouseClick(m_window->Button(IDC_PLAY), Qt::LeftButton);
        m_window->m_cbProtocol->setCurrentIndex(1);
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(ReadInUnifiedSettings(), QStringList{QStringLiteral("读取完成")});
        device.SetFaults({.silent = true});
        m_window->m_cbProtocol->setCurrentIndex(0);
        QTest::mouseClick(m_window->Button(IDC_STOP), Qt::LeftButton);

        const QStringList lines = Lines(log);
        const QStringList expected{
            "COM1 9600 OPEN \\S+",
            "COM1 9600 TX F0 00 05 00 F5",
            "COM1 9600 RX none \\(\\d+ ms\\)",
            "COM1 9600 CLOSE",
            "COM1 4800 OPEN \\S+",
            "COM1 4800 TX F0 00 05 00 F5",
            "COM1 4800 RX none \\(\\d+ ms\\)",
            "COM1 4800 CLOSE",
            "COM1 14400 OPEN \\S+",
            "COM1 14400 TX F0 00 05 00 F5",
            "COM1 14400 RX none \\(\\d+ ms\\)",
            "COM1 14400 CLOSE",
            "COM1 19200 OPEN \\S+",
            "COM1 19200 TX F0 00 05 00 F5",
            "COM1 19200 RX F0 00 06 00 10 06 \\(\\d+ ms\\)",
            // The unit's address, from its configuration.
            "COM1 19200 TX F0 00 05 02 F7",
            "COM1 19200 RX F0 00 1A 02 [0-9A-F ]+ \\(\\d+ ms, rate 19200, ID 1, unified: mode 0 "
            "close-once, queue, stop on open off, RS-485 off, MP3 off, spare off\\)",
            "COM1 19200 TX F0 01 06 04 03 FE",
            "COM1 19200 RX F0 01 06 04 00 FB \\(\\d+ ms\\)",
            "COM1 19200 TX 01 06 00 09 00 00 59 C8",
            "COM1 19200 RX 01 06 00 09 00 00 59 C8 \\(\\d+ ms\\)",
            // "统一设置" reads as it opens, then "读取" reads again.
            "COM1 19200 TX F0 00 05 02 F7",
            "COM1 19200 RX F0 00 1A 02 [0-9A-F ]+ \\(\\d+ ms, rate 19200, ID 1, unified: mode 0 "
            "close-once, queue, stop on open off, RS-485 off, MP3 off, spare off\\)",
            "COM1 19200 TX F0 00 05 02 F7",
            "COM1 19200 RX F0 00 1A 02 [0-9A-F ]+ \\(\\d+ ms, rate 19200, ID 1, unified: mode 0 "
            "close-once, queue, stop on open off, RS-485 off, MP3 off, spare off\\)",
            "COM1 19200 TX F0 01 05 0A 00",
            "COM1 19200 RX none \\(\\d+ ms\\)",
        };
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(LineIs(lines[i], expected[i]), qPrintable(lines[i]));
        SaveScreenshot(log, QStringLiteral("traffic_log"));
    }

    void showsALostLine() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->ShowTrafficLogAction()->trigger();
        ZarqDevice& device = m_ports->Add(1);
        Connect();
        device.SetFaults({.hangUp = true});
        const MessageRecorder messages;
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("串口已断开：请检查连接线，然后重新打开串口")});
        // After the scan's first rate and the address read.
        const QStringList lines = Lines(log).mid(5);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(LineIs(lines[0], "COM1 9600 TX F0 01 05 09 FF"), qPrintable(lines[0]));
        QVERIFY2(LineIs(lines[1], "COM1 9600 HANGUP"), qPrintable(lines[1]));
        QVERIFY2(LineIs(lines[2], "COM1 9600 CLOSE"), qPrintable(lines[2]));
    }

    void followsTheEndUnlessScrolledUp() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->ShowTrafficLogAction()->trigger();
        QScrollBar* bar = log.m_editLog->verticalScrollBar();
        // 200 lines are more than the view can show at once. Without a scroll range, value and
        // maximum would both be 0 and the comparison below would prove nothing.
        for (int n = 0; n < 200; ++n)
            m_window->TrafficRecords().Record(Numbered(n));
        QCoreApplication::processEvents();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Any position short of the end stands for a user reading older lines; the ten lines added
        // next must not move it.
        bar->setValue(10);
        for (int n = 200; n < 210; ++n)
            m_window->TrafficRecords().Record(Numbered(n));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 10);
        // Going back to the end by hand switches following on again, with no other action needed.
        bar->setValue(bar->maximum());
        m_window->TrafficRecords().Record(Numbered(210));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A line longer than the view brings up the horizontal scroll bar, which takes room
    // from the view: the view still follows the new lines.
    void followsTheEndPastALongLine() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->ShowTrafficLogAction()->trigger();
        QScrollBar* bar = log.m_editLog->verticalScrollBar();
        for (int n = 0; n < 100; ++n)
            m_window->TrafficRecords().Record(Numbered(n));
        QCoreApplication::processEvents();
        QVERIFY(!log.m_editLog->horizontalScrollBar()->isVisible());
        TrafficRecord wide = Numbered(100);
        wide.bytes.assign(400, 0x55);
        m_window->TrafficRecords().Record(wide);
        QTRY_VERIFY(log.m_editLog->horizontalScrollBar()->isVisible());
        QCOMPARE(bar->value(), bar->maximum());
        for (int n = 101; n < 110; ++n) {
            m_window->TrafficRecords().Record(Numbered(n));
            QCoreApplication::processEvents();
            QCOMPARE(bar->value(), bar->maximum());
        }
    }

    void copiesTheSelectionOrAll() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        for (int n = 0; n < 3; ++n)
            m_window->TrafficRecords().Record(Numbered(n));
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Lines not shown yet are copied too.
        QTest::mouseClick(log.m_btnCopy, Qt::LeftButton);
        QCOMPARE(clipboard->text(), log.m_editLog->toPlainText());
        // Three lines are joined by two line breaks, so the copied text has none at its end,
        // unlike the saved file.
        QCOMPARE(clipboard->text().count(QLatin1Char('\n')), 2);
        // Blocks are numbered from 0, so block 1 is the line ending in "(1)". The cursor starts at
        // its beginning and keeps its anchor while moving to the end of the block, which selects
        // the line without its line break.
        QTextCursor cursor(log.m_editLog->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        log.m_editLog->setTextCursor(cursor);
        QTest::mouseClick(log.m_btnCopy, Qt::LeftButton);
        QCOMPARE(clipboard->text(), Lines(log)[1]);
        QVERIFY(clipboard->text().endsWith(QStringLiteral("(1)")));
    }

    void savesToATextFileWithoutBlocking() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->ShowTrafficLogAction()->trigger();
        for (int n = 0; n < 3; ++n)
            m_window->TrafficRecords().Record(Numbered(n));
        QTest::mouseClick(log.m_btnSave, Qt::LeftButton);
        // The click returned: the file dialog is open, modal to the log window only.
        auto* dialog = log.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // In Documents the first time: the working folder of an installed program is no
        // place a user may write.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                 QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()).canonicalPath());
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traffic.txt"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // as "保存" does
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QStringList lines = Lines(log);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(QString::fromUtf8(saved.readAll()), lines.join(QLatin1Char('\n')) + "\n");

        // The next save starts where this one went.
        QTest::mouseClick(log.m_btnSave, Qt::LeftButton);
        auto* next = log.findChild<QFileDialog*>();
        QVERIFY(next != nullptr && next != dialog);
        QCOMPARE(QDir(next->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        next->reject();
    }

    void aFailedSaveIsTold() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->TrafficRecords().Record(Numbered(1));
        const MessageRecorder messages;
        const QTemporaryDir dir;
        // A folder that does not exist makes creation fail for any user. A read-only folder would
        // not stop a test run as root.
        const QString path = dir.filePath(QStringLiteral("no-such-folder/traffic.txt"));
        QVERIFY(!log.SaveTo(path));
        // The count is checked before the first element is used; it also shows that one failure
        // gives one box.
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].startsWith(QStringLiteral("无法保存通信记录：")),
                 qPrintable(messages.texts[0]));
        // It names the file, and no reason of Qt's, which would be English in a Chinese box.
        QCOMPARE(messages.texts[0], QStringLiteral("无法保存通信记录：无法创建 %1").arg(path));
    }

    // A --log file that fails (a full disk) is told once in a box, after the exchange; the
    // program goes on.
    void aFailingLogFileIsToldOnce() {
        std::string error;
        // On Linux /dev/full can be opened, but writes to it fail with "no space left on device".
        // Open() therefore has to succeed, and the failure comes with the first records written.
        const std::unique_ptr<TrafficFile> file = TrafficFile::Open("/dev/full", error);
        QVERIFY2(file, error.c_str());
        ShowLogFileFailure(*file);
        // In place before Connect(), since the scan already produces records and so the first
        // failed write.
        const MessageRecorder messages;
        m_ports->Add(1);
        Connect();
        QVERIFY(g_hPort);
        // The message arrives through the event loop some time after the exchange, so it is waited
        // for instead of being compared at once.
        QTRY_COMPARE(messages.texts,
                     QStringList{QStringLiteral("无法写入通信记录文件：/dev/full")});
        // A further exchange writes more records to the failing file. The device's reply still has
        // to reach the reply field, which shows that logging does not hold up the command.
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QStringLiteral("F0 01 06 09 00 00 "));
        // Gives a second box time to appear; without the wait the count could be taken before it
        // came.
        QTest::qWait(50);
        QCOMPARE(messages.texts.size(), 1);
    }

    // A log window of its own, with no main window, shows its history.
    void standsAloneWithoutAnOwner() {
        // Declared before the window, so it is destroyed after it and is still there while the
        // window closes down.
        TrafficHistory history;
        history.Record(Numbered(1));
        CTrafficLogWnd log(history, nullptr);
        // With no owner there is no main window to be placed beside, so showing has to cope with
        // the null pointer given above.
        log.ShowLog();
        QVERIFY(log.isVisible());
        QCOMPARE(Lines(log).size(), 1);
    }

    void clears() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->TrafficRecords().Record(Numbered(1));
        QTest::mouseClick(log.m_btnClear, Qt::LeftButton);
        // Read without going through Lines(), so the view has to be empty as soon as the click has
        // been handled.
        QCOMPARE(log.m_editLog->toPlainText(), QString());
    }

    void keepsTheNewestRecords() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        m_window->ShowTrafficLogAction()->trigger();
        // In two batches: the lines still waiting are bounded, and so is the view.
        const int total = CTrafficLogWnd::kMaxRecords + 5;
        for (int n = 1; n <= total; ++n) {
            m_window->TrafficRecords().Record(Numbered(n));
            // Running the event loop here moves the first 6000 lines into the view. The rest then
            // arrive in a view that already has content, which tests trimming across batches.
            if (n == 6000)
                QCoreApplication::processEvents();
        }
        const QStringList lines = Lines(log);
        // The block count equals the limit exactly, so there is no empty block after the last line
        // taking up the place of a record.
        QCOMPARE(log.m_editLog->blockCount(), CTrafficLogWnd::kMaxRecords);
        QCOMPARE(lines.size(), CTrafficLogWnd::kMaxRecords);
        QVERIFY2(lines.first().endsWith(QStringLiteral("(6)")), qPrintable(lines.first()));
        QVERIFY2(lines.last().endsWith(QStringLiteral("(%1)").arg(total)),
                 qPrintable(lines.last()));
    }

    // Recorded from the start, while no window shows it: opened after a scan, or closed and
    // opened again, the window has everything, once.
    void recordsWhileClosed() {
        m_ports->Add(1);
        Connect();
        CTrafficLogWnd& log = *m_window->TrafficLog();
        QVERIFY(!log.isVisible());
        m_window->ShowTrafficLogAction()->trigger();
        QStringList lines = Lines(log);
        QCOMPARE(lines.size(), 5); // the scan's first rate and the address read
        QVERIFY2(LineIs(lines[0], "COM1 9600 OPEN \\S+"), qPrintable(lines[0]));
        QVERIFY2(LineIs(lines[1], "COM1 9600 TX F0 00 05 00 F5"), qPrintable(lines[1]));
        QVERIFY2(LineIs(lines[3], "COM1 9600 TX F0 00 05 02 F7"), qPrintable(lines[3]));
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(Lines(log).size(), 7);
        log.close();
        QTest::mouseClick(m_window->Button(IDC_NEXT), Qt::LeftButton);
        m_window->ShowTrafficLogAction()->trigger();
        lines = Lines(log);
        QCOMPARE(lines.size(), 9);
        QVERIFY2(LineIs(lines[7], "COM1 9600 TX F0 01 05 07 FD"), qPrintable(lines[7]));
    }

    // The bound holds for what was recorded while the window was closed, too.
    void keepsTheNewestRecordsWhileClosed() {
        // Three records too many drop 1 to 3, so the oldest one left is 4.
        const int total = CTrafficLogWnd::kMaxRecords + 3;
        for (int n = 1; n <= total; ++n)
            m_window->TrafficRecords().Record(Numbered(n));
        // Checked before the window is shown: the history has to keep the limit by itself, without
        // help from the view.
        QCOMPARE(m_window->TrafficRecords().Records().size(),
                 std::size_t(CTrafficLogWnd::kMaxRecords));
        m_window->ShowTrafficLogAction()->trigger();
        const QStringList lines = Lines(*m_window->TrafficLog());
        QCOMPARE(lines.size(), CTrafficLogWnd::kMaxRecords);
        QVERIFY2(lines.first().endsWith(QStringLiteral("(4)")), qPrintable(lines.first()));
    }

    // "清除" empties the history behind the window too: opened again, it stays empty.
    void clearedLinesStayCleared() {
        m_window->TrafficRecords().Record(Numbered(1));
        m_window->ShowTrafficLogAction()->trigger();
        CTrafficLogWnd& log = *m_window->TrafficLog();
        QTest::mouseClick(log.m_btnClear, Qt::LeftButton);
        log.close();
        m_window->ShowTrafficLogAction()->trigger();
        QCOMPARE(Lines(log), QStringList{});
        // The history is checked as well as the view, because reopening fills the view from it.
        QVERIFY(m_window->TrafficRecords().Records().empty());
    }

    // Beside the main window inside the screen's available area, never over the main window.
    void opensBesideTheMainWindow_data() {
        // Each row gives the main window's frame, the wanted log size and the place expected with
        // a gap of 8. "right": 100 + 700 + 8 = 808. "left": the right side would end at 2568, past
        // 1920, so x = 1100 - 8 - 760 = 332. "below": neither side has 768 free, so y = 50 + 500 +
        // 8 = 558. "above": below would start at 1088, so y = 600 - 8 - 420 = 172.
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        const QSize log(760, 420); // on a screen of 1920 × 1080
        QTest::newRow("right") << QRect(100, 100, 700, 500) << log << QRect(808, 100, 760, 420);
        QTest::newRow("left") << QRect(1100, 100, 700, 500) << log << QRect(332, 100, 760, 420);
        QTest::newRow("below") << QRect(600, 50, 700, 500) << log << QRect(600, 558, 760, 420);
        QTest::newRow("above") << QRect(600, 600, 700, 480) << log << QRect(600, 172, 760, 420);
        // There is room on the right, but from y = 900 the log would reach 1320. It is moved up
        // until it ends at the screen's edge: 1080 - 420 = 660.
        QTest::newRow("near the bottom edge, right")
            << QRect(100, 900, 700, 180) << log << QRect(808, 660, 760, 420);
        // A small screen (1024 × 768) with the window at its top left, as under openbox:
        // no side has room for the whole log; below, made lower, it has the most.
        QTest::newRow("small screen") << QRect(0, 0, 701, 494) << log << QRect(0, 502, 760, 266);
    }
    void opensBesideTheMainWindow() {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        // The screen size is chosen by the row's name, so renaming that row without changing this
        // line would test it on the large screen.
        const QRect screen = QTest::currentDataTag() == QByteArray("small screen")
                                 ? QRect(0, 0, 1024, 768)
                                 : QRect(0, 0, 1920, 1080);
        const QRect placed = PlaceBeside(owner, size, screen, 8);
        QCOMPARE(placed, expected);
        // These two checks state the rule itself, so a new row with a wrongly worked out expected
        // place is caught as well.
        QVERIFY(screen.contains(placed));
        QVERIFY(!placed.intersects(owner));
    }

    void placedWindowStaysOnTheScreen() {
        CTrafficLogWnd& log = *m_window->TrafficLog();
        // The top left corner leaves no room to the left or above, so the log has to go to the
        // right or below.
        m_window->move(0, 0);
        m_window->ShowTrafficLogAction()->trigger();
        const QRect available = m_window->screen()->availableGeometry();
        // The frame is compared, not the client area, so that borders and title bar count too. On
        // failure the message gives the log's actual place and size.
        QVERIFY2(available.contains(log.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(log.frameGeometry().x())
                                .arg(log.frameGeometry().y())
                                .arg(log.frameGeometry().width())
                                .arg(log.frameGeometry().height())));
        QVERIFY(!log.frameGeometry().intersects(m_window->frameGeometry()));
    }
};

// Supplies main() with the application object. The .moc file has to be included after the class,
// because Q_OBJECT is used in a .cpp file and its generated code needs the full declaration.
QTEST_MAIN(TrafficLogTest)
#include "traffic_log_test.moc"
