// The commissioning run ("批量设置…"): simulated units whose ports appear and go as adapters
// are plugged in and pulled, one that acknowledges writes but keeps its old block, one that
// never answers. Each gets its row, its backup (before anything is written) and its ID; the
// table saves as CSV that spreadsheet programs read.

#include "app/commissioning_wnd.h"
#include "app/csv_text.h"
#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "profile/config_profile.h"
#include "protocol/commands.h"
#include "res/dialog_102.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scratch_dir.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <fstream>

using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 15000; // a busy machine may be slow; a right run is far quicker

// The site's configuration: unified, 19200 bit/s, "触点变化播放一次", RS-485 on.
ConfigBlock SiteProfile() {
    UnifiedSettings settings;
    settings.baudCode = 0xDC;
    settings.deviceId = 1;
    settings.inputMode = InputMode::ChangeOnce;
    settings.rs485Flag = true;
    return EncodeUnifiedBlock(settings);
}

ConfigBlock UnitBlock(int rate, uint8_t id) {
    UnifiedSettings settings;
    settings.baudCode = *BaudCodeFromRate(rate);
    settings.deviceId = id;
    return EncodeUnifiedBlock(settings);
}

ZarqOptions Unit(int rate, uint8_t id) {
    ZarqOptions options;
    options.rate = rate;
    options.deviceId = id;
    options.storedConfig = UnitBlock(rate, id);
    return options;
}

bool WroteConfig(const ZarqDevice& device) {
    for (const ReceivedFrame& frame : device.Frames())
        if (frame.bytes.size() > 3 && frame.bytes[0] == 0xF0 && frame.bytes[3] == CMD_WRITE_CONFIG)
            return true;
    return false;
}

QStringList BackupFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

} // namespace

class CommissioningTest : public WindowTest {
    Q_OBJECT
public:
    CommissioningTest() {
        m_profilePath = QString::fromStdString((m_scratch.Path() / "site.json").string());
        std::ofstream(m_profilePath.toStdString()) << ConfigProfileText(SiteProfile());
    }

private slots:
    void windowMenuOffersTheRun() {
        QStringList items;
        for (const QAction* action : m_window->WindowMenu()->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"关闭", "通信记录(&L)", "批量设置…", QString(),
                                     "关于 ORVANTIS(&A)..."}));
    }

    // The port is exclusive: the main window lets go of it for the run, says so through the
    // run's window, and takes no input while the run's window is open.
    void mainWindowLetsGoOfItsPort() {
        m_ports->Add(1);
        Connect();
        QVERIFY(g_hPort);
        CCommissioningWnd& run = Open();
        QVERIFY(!g_hPort);
        QCOMPARE(m_window->Text(IDC_STATUS)->text(), QStringLiteral("未连接"));
        QCOMPARE(run.StatusText(),
                 QStringLiteral("主窗口已关闭串口 COM1：批量设置期间由本窗口使用串口。"));
        QCOMPARE(run.windowModality(), Qt::WindowModal);
        QVERIFY(run.isVisible());
        run.close();
        QTRY_VERIFY(m_window->Commissioning() == nullptr);
    }

    void unitsComeAndGo() {
        CCommissioningWnd& run = Open();
        const QString folder = BackupFolder();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(folder);
        run.SetFirstId(5);
        run.ChoosePort(QString());
        run.OnStart();
        QCOMPARE(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForUnit);

        // The first unit: its old configuration saved, then the profile with ID 5.
        ZarqDevice& first = m_ports->Plug(1, "first", Unit(9600, 1));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QVERIFY(first.StoredConfig() == WithDeviceId(SiteProfile(), 5));
        QVERIFY2(run.StatusText().contains(QStringLiteral("断电重启")),
                 qPrintable(run.StatusText()));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(),
                                  CommissioningRun::Phase::WaitingForRemoval, kWaitMs);
        m_ports->Unplug(1);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForUnit,
                                  kWaitMs);

        // One that acknowledges but keeps its old block: it fails, takes no ID, and a retry
        // (with it still attached) replaces its row.
        ZarqOptions forgetful = Unit(38400, 3);
        forgetful.faults.forgetWrites = true;
        ZarqDevice& second = m_ports->Plug(2, "second", forgetful);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{2}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(run.m_btnRetry->isEnabled(), kWaitMs);
        QCOMPARE(run.m_table->item(1, 5)->text(), QStringLiteral("写入后读回不一致"));
        QVERIFY2(run.StatusText().contains(QStringLiteral("重试")), qPrintable(run.StatusText()));
        const QDateTime firstTry = run.Run().Rows()[1].time;
        run.m_btnRetry->click();
        QTRY_VERIFY_WITH_TIMEOUT(run.Run().Rows()[1].time != firstTry, kWaitMs);
        QCOMPARE(run.Run().Rows().size(), std::size_t{2});
        QVERIFY(second.StoredConfig() == UnitBlock(38400, 3));
        m_ports->Unplug(2);

        // One that never answers: a row, no backup, nothing written.
        ZarqOptions silent = Unit(9600, 9);
        silent.faults.silent = true;
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForUnit,
                                  kWaitMs);
        ZarqDevice& third = m_ports->Plug(3, "third", silent);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{3}, kWaitMs);
        QVERIFY(!WroteConfig(third));
        // "下一个" goes on while the silent unit's adapter stays plugged in.
        QTRY_VERIFY_WITH_TIMEOUT(run.m_btnNext->isEnabled(), kWaitMs);
        run.m_btnNext->click();
        QCOMPARE(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForUnit);

        // The next that succeeds gets 6: the failed ones took none.
        ZarqDevice& fourth = m_ports->Plug(1, "fourth", Unit(115200, 20));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{4}, kWaitMs);
        QVERIFY(fourth.StoredConfig() == WithDeviceId(SiteProfile(), 6));
        QCOMPARE(run.Run().NextId(), std::optional<int>{7});

        const QStringList expected[] = {
            {"COM1", "9600", "1", "5", "完成（重启后ID为5，波特率为19200）"},
            {"COM2", "38400", "3", "", "写入后读回不一致"},
            {"COM3", "", "", "", "设备没有应答"},
            {"COM1", "115200", "20", "6", "完成（重启后ID为6，波特率为19200）"},
        };
        for (int row = 0; row < 4; ++row) {
            QStringList shown;
            for (int column = 1; column < 6; ++column)
                shown << run.m_table->item(row, column)->text();
            QCOMPARE(shown, expected[row]);
        }
        SaveScreenshot(run, QStringLiteral("commissioning_run"));

        // The backups, one for each attempt that read a unit, restore what it held.
        const QStringList backups = BackupFiles(folder);
        QCOMPARE(backups.size(), 4);
        QVERIFY2(backups.filter(QStringLiteral("-id1.json")).size() == 1,
                 qPrintable(backups.join(' ')));
        QVERIFY2(backups.filter(QStringLiteral("-id20.json")).size() == 1,
                 qPrintable(backups.join(' ')));
        QVERIFY2(backups.filter(QStringLiteral("-id3")).size() == 2, qPrintable(backups.join(' ')));
        const QString firstBackup = backups.filter(QStringLiteral("-id1.json")).front();
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^zarq-\d{8}-\d{6}-id1\.json$)"))
                     .match(firstBackup)
                     .hasMatch(),
                 qPrintable(firstBackup));
        QFile backup(QDir(folder).filePath(firstBackup));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        const QByteArray bytes = backup.readAll();
        ProfileError error;
        const std::optional<ConfigProfile> restored =
            ConfigFromProfileBytes(std::string_view(bytes.constData(), bytes.size()), error);
        QVERIFY2(restored, error.reason.c_str());
        QVERIFY(restored->block == UnitBlock(9600, 1));

        // The table as CSV: the byte-order mark, the titles, a line for each row.
        const QString csvPath = QDir(folder).filePath(QStringLiteral("table.csv"));
        QVERIFY(run.SaveTable(csvPath));
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray text = csv.readAll();
        QVERIFY(text.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(text.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6); // the titles, four rows, and the end of the last line
        QCOMPARE(lines[0], QStringLiteral("时间,端口,波特率,原ID,新ID,结果"));
        QVERIFY2(lines[4].endsWith(
                     QStringLiteral(",COM1,115200,20,6,完成（重启后ID为6，波特率为19200）")),
                 qPrintable(lines[4]));
        QCOMPARE(lines[5], QString());
        // The same table was saved beside the backups after each row.
        QFile autoSaved(run.AutoSavePath());
        QVERIFY(autoSaved.open(QIODevice::ReadOnly));
        QCOMPARE(autoSaved.readAll(), text);
    }

    // On a port that stays (an RS-485 adapter on the bench), a unit is taken when it answers
    // and is gone when it stops; one done already that answers again (at its new rate after
    // its power cycle) is not done twice.
    void chosenPortWaitsForAnAnswer() {
        ZarqOptions options = Unit(4800, 2);
        options.faults.silent = true;
        ZarqDevice& unit = m_ports->Add(4, options);
        CCommissioningWnd& run = Open();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(BackupFolder());
        run.SetFirstId(std::nullopt);
        run.ChoosePort(QStringLiteral("COM4"));
        run.OnStart();
        QTest::qWait(3 * CommissioningRun::kPollMs);
        QCOMPARE(run.Run().Rows().size(), std::size_t{0});

        unit.SetFaults({});
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        // Each unit keeps its own ID.
        QVERIFY(unit.StoredConfig() == WithDeviceId(SiteProfile(), 2));
        QCOMPARE(run.m_table->item(0, 5)->text(),
                 QStringLiteral("完成（重启后ID为2，波特率为19200）"));

        unit.PowerCycle();
        QTRY_VERIFY_WITH_TIMEOUT(run.StatusText().contains(QStringLiteral("已在本次设置过")),
                                 kWaitMs);
        QCOMPARE(run.Run().Rows().size(), std::size_t{1});

        // Unplugged: it no longer answers, and the run waits for the next.
        unit.SetFaults({.silent = true});
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForUnit,
                                  kWaitMs);
        run.OnStop();
        QVERIFY(!g_hPort);
    }

    // Without a port watcher the run looks at the ports itself.
    void portsAreLookedAtWithoutAWatcher() {
        CCommissioningWnd run(m_window.get(), QString(), nullptr);
        run.show();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(BackupFolder());
        run.SetFirstId(30);
        run.ChoosePort(QString());
        run.OnStart();
        ZarqDevice& unit = m_ports->Plug(7, "unit", Unit(14400, 8));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QVERIFY(unit.StoredConfig() == WithDeviceId(SiteProfile(), 30));
        QCOMPARE(run.m_table->item(0, 1)->text(), QStringLiteral("COM7"));
        QCOMPARE(run.m_table->item(0, 2)->text(), QStringLiteral("14400"));
        m_ports->Unplug(7);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForUnit,
                                  kWaitMs);
    }

    // The old configuration must be restorable: with no backup saved nothing is written.
    void noWriteWithoutABackup() {
        CCommissioningWnd& run = Open();
        QVERIFY(run.LoadProfile(m_profilePath));
        ScratchDir doomed("doomed");
        const QString folder = QString::fromStdString(doomed.Path().string());
        run.SetBackupFolder(folder);
        run.SetFirstId(10);
        run.OnStart();
        QVERIFY(QDir(folder).removeRecursively());
        ZarqDevice& unit = m_ports->Plug(1, "unit", Unit(9600, 4));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QCOMPARE(run.m_table->item(0, 5)->text(), QStringLiteral("未能保存备份，没有写入"));
        QVERIFY(!WroteConfig(unit));
        QVERIFY(unit.StoredConfig() == UnitBlock(9600, 4));
        QCOMPARE(run.Run().NextId(), std::optional<int>{10});
        // The table cannot be saved beside the backups either: said, without stopping.
        QVERIFY2(run.m_saveLine->text().contains(QStringLiteral("无法自动保存表格")),
                 qPrintable(run.m_saveLine->text()));
        QCOMPARE(run.Run().CurrentPhase(), CommissioningRun::Phase::WaitingForRemoval);
    }

    // A unit pulled during its steps: its row says so, and the run goes on with the next.
    void unitPulledDuringItsStepsIsTold() {
        CCommissioningWnd& run = Open();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(BackupFolder());
        run.SetFirstId(40);
        run.OnStart();
        ZarqOptions pulled = Unit(9600, 2);
        pulled.faults.hangUpAfter = 3; // during the probe's reply
        m_ports->Plug(1, "pulled", pulled);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QCOMPARE(run.m_table->item(0, 5)->text(), QStringLiteral("串口已断开"));
        QCOMPARE(BackupFiles(BackupFolder()), QStringList{});
        m_ports->Unplug(1);
        ZarqDevice& next = m_ports->Plug(2, "next", Unit(9600, 3));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{2}, kWaitMs);
        QVERIFY(next.StoredConfig() == WithDeviceId(SiteProfile(), 40));
    }

    // A start after a stop gives no ID twice: the units done before keep theirs.
    void restartGivesNoIdTwice() {
        CCommissioningWnd& run = Open();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(BackupFolder());
        run.SetFirstId(20);
        run.OnStart();
        ZarqDevice& first = m_ports->Plug(1, "first", Unit(9600, 1));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QCOMPARE(first.StoredConfig().bytes[kDeviceId], uint8_t{20});
        run.OnStop();
        m_ports->Unplug(1);
        run.OnStart();
        QCOMPARE(run.Run().NextId(), std::optional<int>{21});
        ZarqDevice& second = m_ports->Plug(2, "second", Unit(9600, 1));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{2}, kWaitMs);
        QCOMPARE(second.StoredConfig().bytes[kDeviceId], uint8_t{21});
    }

    // A unit that may hold the ID written keeps it taken; one whose read-back shows its old
    // ID does not. No two units get the same ID.
    void idOfAUnitThatMayHoldItIsNotGivenAgain() {
        CCommissioningWnd& run = Open();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(BackupFolder());
        run.SetFirstId(40);
        run.OnStart();
        ZarqOptions mute = Unit(9600, 1);
        mute.faults.silentAfterWrite = true; // stores the write, then answers nothing
        ZarqDevice& first = m_ports->Plug(1, "mute", mute);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QCOMPARE(run.Run().Rows()[0].result, UnitResult::NoReadBack);
        QCOMPARE(first.StoredConfig().bytes[kDeviceId], uint8_t{40});
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(),
                                  CommissioningRun::Phase::WaitingForRemoval, kWaitMs);
        m_ports->Unplug(1);

        ZarqOptions forgetful = Unit(9600, 2);
        forgetful.faults.forgetWrites = true;
        m_ports->Plug(2, "forgetful", forgetful);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{2}, kWaitMs);
        QCOMPARE(run.Run().Rows()[1].result, UnitResult::Differs);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().CurrentPhase(),
                                  CommissioningRun::Phase::WaitingForRemoval, kWaitMs);
        m_ports->Unplug(2);

        ZarqDevice& third = m_ports->Plug(3, "third", Unit(9600, 3));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{3}, kWaitMs);
        QCOMPARE(third.StoredConfig().bytes[kDeviceId], uint8_t{41});
    }

    // "保存表格…" during a run holds no unit: the next one is done while its dialog is open.
    void savingTheTableHoldsNoUnit() {
        CCommissioningWnd& run = Open();
        const QString folder = BackupFolder();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(folder);
        run.SetFirstId(30);
        run.OnStart();
        m_ports->Plug(1, "first", Unit(9600, 1));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QTest::mouseClick(run.m_btnSave, Qt::LeftButton);
        auto* dialog = run.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        m_ports->Unplug(1);
        ZarqDevice& second = m_ports->Plug(2, "second", Unit(9600, 1));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{2}, kWaitMs);
        QCOMPARE(second.StoredConfig().bytes[kDeviceId], uint8_t{31});
        const QString path = QDir(folder).filePath(QStringLiteral("site.csv"));
        emit dialog->fileSelected(path); // the file chosen
        dialog->reject();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().count("\r\n"), 3);
    }

    // IDs stay within the device's range: after 255 no unit is written.
    void idsEndAt255() {
        CCommissioningWnd& run = Open();
        QVERIFY(run.LoadProfile(m_profilePath));
        run.SetBackupFolder(BackupFolder());
        run.SetFirstId(255);
        run.OnStart();
        ZarqDevice& first = m_ports->Plug(1, "first", Unit(9600, 1));
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{1}, kWaitMs);
        QCOMPARE(first.StoredConfig().bytes[kDeviceId], uint8_t{255});
        // A port that appears while a unit is attached waits its turn: taken once that goes.
        ZarqDevice& second = m_ports->Plug(2, "second", Unit(9600, 1));
        QTest::qWait(3 * CommissioningRun::kPollMs);
        QCOMPARE(run.Run().Rows().size(), std::size_t{1});
        m_ports->Unplug(1);
        QTRY_COMPARE_WITH_TIMEOUT(run.Run().Rows().size(), std::size_t{2}, kWaitMs);
        QCOMPARE(run.m_table->item(1, 5)->text(), QStringLiteral("ID已用完（最大255），没有写入"));
        QVERIFY(!WroteConfig(second));
    }

    void profileFaultsAreNamed() {
        CCommissioningWnd& run = Open();
        const QString bad = QDir(BackupFolder()).filePath(QStringLiteral("bad.json"));
        std::ofstream(bad.toStdString()) << R"({"form": "unified", "baud": 12345})";
        QVERIFY(!run.LoadProfile(bad));
        QVERIFY2(run.m_profileLine->text().contains(QStringLiteral("baud")),
                 qPrintable(run.m_profileLine->text()));
        QVERIFY(!run.m_btnStart->isEnabled());
        QVERIFY(run.LoadProfile(m_profilePath));
        QCOMPARE(run.m_profileLine->text(), QStringLiteral("统一设置，波特率 19200，文件中的ID 1"));
        QVERIFY(run.m_btnStart->isEnabled());
    }

    void csvFieldsAreQuotedWhereNeeded_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "COM3"
                               << "COM3";
        QTest::newRow("Chinese") << "完成（重启后ID为5）"
                                 << "完成（重启后ID为5）";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << "say \"hi\""
                               << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << "a\r\nb"
                                    << "\"a\r\nb\"";
        QTest::newRow("blank at the start") << " 5"
                                            << "\" 5\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvFieldsAreQuotedWhereNeeded() {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(CsvField(field), written);
    }

private:
    CCommissioningWnd& Open() {
        m_window->CommissioningAction()->trigger();
        CCommissioningWnd* run = m_window->Commissioning();
        [&] { QVERIFY(run != nullptr); }();
        return *run;
    }
    // A folder of the test function's own.
    QString BackupFolder() const {
        const QString folder = QString::fromStdString(m_scratch.Path().string()) +
                               QLatin1Char('/') + QLatin1String(QTest::currentTestFunction());
        QDir().mkpath(folder);
        return folder;
    }

    ScratchDir m_scratch{"commissioning"};
    QString m_profilePath;
};

QTEST_MAIN(CommissioningTest)
#include "commissioning_test.moc"
