// The Windows build's window under Wine, on Wine's own platform (the windows plugin, drawing
// through Wine into an X server), against zarq-sim at 19200 bit/s behind COM3: it maps, its Chinese texts
// have every character in the face they are drawn in, the port dialog lists COM35 and
// COM200 (9600 bit/s) after COM1-COM29 and connects to them, the rate scan finds the
// simulator, "暂停" shows its reply, a settings read fills the dialog, and a commissioning
// run on COM3 backs the unit up and gives it its ID.

#include "app/commissioning_wnd.h"
#include "app/connect_dlg.h"
#include "app/voice_ctl_dlg.h"
#include "profile/config_profile.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_131.h"
#include "settings/unified_set_dlg.h"
#include "tests/support/modal_driver.h"
#include "tests/windows/listed_adapter.h"
#include "ui/message_box.h"
#include "ui/song_faces.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

class WindowUnderWineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        SetMessageSink([this](MessageKind, const QString& text) { m_messages << text; });
        m_window = std::make_unique<CVoiceCtlDlg>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase() {
        // The window goes while the sink is still set, so a message sent during its destruction is
        // still collected. The sink captures this object and must be cleared before the object
        // ends.
        m_window.reset();
        SetMessageSink({});
    }

    void chineseTextsHaveTheirGlyphs() {
        QStringList faces = SongFaces();
        faces << QStringLiteral("宋体");
        int texts = 0;
        for (QWidget* widget : m_window->findChildren<QWidget*>()) {
            const QString text = Text(*widget);
            if (!widget->isVisible() || text.isEmpty())
                continue;
            // QFontInfo reports the font really matched, not the one asked for, so a silent
            // substitution shows up here.
            const QFontInfo info(widget->font());
            QVERIFY2(faces.contains(info.family()), qPrintable(text + " in " + info.family()));
            const QRawFont face = QRawFont::fromFont(widget->font());
            // A character the face lacks would be drawn from another font or as a box, although
            // the family name is right.
            for (const QChar c : text)
                QVERIFY2(c.isSpace() || face.supportsCharacter(c),
                         qPrintable(QStringLiteral("%1 of %2 in %3").arg(c, text, info.family())));
            // Counted so that the loop cannot pass merely because widgets were hidden or had no
            // text.
            ++texts;
        }
        // The main window shows 28 texts.
        QVERIFY2(texts >= 28, qPrintable(QString::number(texts)));
    }

    // The ports Windows lists above COM29 follow COM1-COM29 (sorted as text) by number; the
    // device line names the adapter as the Device Manager does, and the port used last is
    // chosen the next time.
    void portsAboveCom29FollowTheOthers() {
        const ListedAdapter adapter(L"COM35", L"USB-SERIAL CH340 (COM35)");
        QVERIFY(adapter.Listed());
        QStringList items;
        QString deviceLine;
        Connect([&](CConnectDlg& dialog) {
            QComboBox* ports = dialog.Combo(IDC_PORT_LIST);
            for (int i = 0; i < ports->count(); ++i)
                items << ports->itemText(i);
            ports->setCurrentIndex(ports->findText(QStringLiteral("COM35")));
            deviceLine = DeviceLine(dialog);
        });
        QVERIFY2(items.size() >= 3 && items.mid(items.size() - 2) ==
                                          (QStringList{"COM35", "COM200"}),
                 qPrintable(items.join(' ')));
        QVERIFY2(items.contains(QStringLiteral("COM3")), qPrintable(items.join(' ')));
        QVERIFY2(std::is_sorted(items.begin(), items.end() - 2), qPrintable(items.join(' ')));
        QCOMPARE(deviceLine, QStringLiteral("COM35: \\\\.\\COM35 (USB-SERIAL CH340 (COM35))"));
        QCOMPARE(m_window->Text(IDC_STATUS)->text(),
                 QStringLiteral("已连接 端口:COM35 波特率:9600 地址:1"));

        // The port held here is not offered: closed, it is chosen again.
        QTest::mouseClick(m_window->Button(IDC_CLOSE_PORT), Qt::LeftButton);
        QString chosen;
        Connect([&](CConnectDlg& dialog) {
            QComboBox* ports = dialog.Combo(IDC_PORT_LIST);
            chosen = ports->currentText();
            ports->setCurrentIndex(ports->findText(QStringLiteral("COM200")));
            deviceLine = DeviceLine(dialog);
        });
        QCOMPARE(chosen, QStringLiteral("COM35"));
        QCOMPARE(deviceLine, QStringLiteral("COM200: \\\\.\\COM200"));
        QCOMPARE(m_window->Text(IDC_STATUS)->text(),
                 QStringLiteral("已连接 端口:COM200 波特率:9600 地址:1"));
    }

    void scanFindsTheSimulator() {
        const ModalDriver driver([](QDialog& shown) {
            auto& dialog = static_cast<CConnectDlg&>(shown);
            QComboBox* ports = dialog.Combo(IDC_PORT_LIST);
            ports->setCurrentIndex(ports->findText(QStringLiteral("COM3")));
            QTest::mouseClick(dialog.Button(IDC_PORT_OK), Qt::LeftButton);
        });
        QTest::mouseClick(m_window->Button(IDC_OPEN_PORT), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QCOMPARE(m_window->Text(IDC_STATUS)->text(), QStringLiteral("已连接 端口:COM3 波特率:19200 地址:1"));
    }

    void pauseShowsItsReply() {
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        // The texts are read straight after the click, so the exchange must be finished when the
        // click handler returns. Each hex pair is followed by a space, the last one too.
        QCOMPARE(m_window->Edit(IDC_SEND)->text(), QStringLiteral("F0 01 05 09 FF "));
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QStringLiteral("F0 01 06 09 00 00 "));
    }

    void settingsReadFillsTheDialog() {
        // The whole list is compared below, so messages from earlier tests must go first.
        m_messages.clear();
        QString rate, id;
        const ModalDriver driver([&](QDialog& shown) {
            auto& dialog = static_cast<CUnifiedSetDlg&>(shown);
            QTest::mouseClick(dialog.Button(IDC_UNIFIED_READ), Qt::LeftButton);
            // Copied out while the dialog is open, to be compared after it has closed.
            rate = dialog.Combo(IDC_UNIFIED_BAUD)->currentText();
            id = dialog.Edit(IDC_UNIFIED_DEV_ID)->text();
            // Ends the modal loop; without it the click on the main window would not return.
            dialog.reject();
        });
        QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QCOMPARE(m_messages, QStringList{QStringLiteral("读取完成")});
        QCOMPARE(rate, QStringLiteral("19200 BPS"));
        QCOMPARE(id, QStringLiteral("1"));
    }

    // Wine reports no COM name that comes or goes while it runs, so the run waits on the
    // chosen port for the unit to answer.
    void commissioningRunWritesTheUnit() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        UnifiedSettings site;
        site.baudCode = 0xB8; // 9600
        site.deviceId = 1;
        site.rs485Flag = true;
        const QString profile = folder.filePath(QStringLiteral("site.json"));
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(ConfigProfileText(EncodeUnifiedBlock(site))));
        file.close();

        m_window->CommissioningAction()->trigger();
        CCommissioningWnd* run = m_window->Commissioning();
        QVERIFY(run != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(run));
        // The main window held COM3 from the scan above and let it go.
        QCOMPARE(run->StatusText(),
                 QStringLiteral("主窗口已关闭串口 COM3：批量设置期间由本窗口使用串口。"));
        QVERIFY(run->LoadProfile(profile));
        run->SetBackupFolder(folder.path());
        run->SetFirstId(5);
        run->ChoosePort(QStringLiteral("COM3"));
        run->OnStart();
        QTRY_COMPARE_WITH_TIMEOUT(run->Run().Rows().size(), std::size_t{1}, 20000);
        QCOMPARE(run->m_table->item(0, 2)->text(), QStringLiteral("19200"));
        QCOMPARE(run->m_table->item(0, 4)->text(), QStringLiteral("5"));
        QCOMPARE(run->m_table->item(0, 5)->text(), QStringLiteral("完成（重启后ID为5，波特率为9600）"));
        QVERIFY(!run->Run().Rows()[0].backupPath.isEmpty());
        QVERIFY(QFile::exists(run->Run().Rows()[0].backupPath));
        QFile csv(run->AutoSavePath());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF"));
        run->close();
        QTRY_VERIFY(m_window->Commissioning() == nullptr);
    }

private:
    // Runs the port dialog with `choose`, which picks a port; "确定" then connects.
    void Connect(const std::function<void(CConnectDlg&)>& choose) {
        const ModalDriver driver([&](QDialog& shown) {
            auto& dialog = static_cast<CConnectDlg&>(shown);
            choose(dialog);
            QTest::mouseClick(dialog.Button(IDC_PORT_OK), Qt::LeftButton);
        });
        QTest::mouseClick(m_window->Button(IDC_OPEN_PORT), Qt::LeftButton);
        QVERIFY(driver.Seen());
    }

    // The line that describes the selected port: "COM3: \\.\COM3 ...".
    static QString DeviceLine(const CConnectDlg& dialog) {
        const QString start = dialog.m_cbPort->currentText() + QStringLiteral(": ");
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().startsWith(start))
                return label->text();
        return {};
    }

    // Widgets of other kinds, such as edits and combo boxes, give an empty text and are skipped by
    // the glyph test.
    static QString Text(const QWidget& widget) {
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
            return button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
            return group->title();
        return {};
    }

    std::unique_ptr<CVoiceCtlDlg> m_window;
    QStringList m_messages;
};

QTEST_MAIN(WindowUnderWineTest)
#include "window_test.moc"
