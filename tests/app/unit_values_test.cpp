// The settings dialogs, opened from the window, show the unit: they read it as they open,
// say in their note line when they could not or when it holds the other form, ask before
// writing values that are not the unit's, and the window follows the ID the unit answers at.

#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/settings_dialog.h"
#include "tests/app/app_fixture.h"
#include "tests/support/widget_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// One settings dialog as the data rows see it, so that one test body can drive either dialog. The
// int members are control ids: the button on the main window that opens the dialog, then controls
// inside it.
struct Form {
    const char* name;
    int opener, read, write, baud, devId;
    // This block and otherFields differ in their third byte alone, 80 against 00, and each row's
    // pair is the other row's pair swapped.
    const char* storedFields; // 19200 BPS, ID 5, of this form
    const char* otherFields;  // a block of the other form
};

// The order matters: otherFormOpensTheOtherDialog finds the opposite row as 1 - form and takes row
// 0 for the unified dialog, and newIdWaitsForThePowerCycle pairs row 0 with the IDC_UNIFIED ids.
const Form kForms[] = {
    {"unified", IDC_UNIFIED_SET, IDC_UNIFIED_READ, IDC_UNIFIED_WRITE, IDC_UNIFIED_BAUD,
     IDC_UNIFIED_DEV_ID, "DC 05 80", "DC 05 00"},
    {"per-channel", IDC_CHANNEL_SET, IDC_CHANNEL_READ, IDC_CHANNEL_WRITE, IDC_CHANNEL_BAUD,
     IDC_CHANNEL_DEV_ID, "DC 05 00", "DC 05 80"},
};

QString NoteOf(const QDialog& dialog) {
    const auto* note = dialog.findChild<QLabel*>(QStringLiteral("unitNote"));
    // A missing label gives a text that no test expects, so the comparison fails readably instead
    // of dereferencing null.
    return note ? note->text() : QStringLiteral("no note");
}

// Answers every question with `answer` while it lives.
class QuestionAnswer {
public:
    explicit QuestionAnswer(bool answer) {
        SetQuestionSink([answer](const QString&) { return answer; });
    }
    // Puts an empty sink back, so a fixed answer does not outlast the test that asked for it.
    ~QuestionAnswer() { SetQuestionSink({}); }
};

// Rows carry the index into kForms, which the test fetches as "form"; the loop bound has to match
// the number of rows there.
void AddForms() {
    QTest::addColumn<int>("form");
    for (int i = 0; i < 2; ++i)
        QTest::newRow(kForms[i].name) << i;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the one it is
// named after. The helpers stay under plain "private" so that they are not run as tests.
class UnitValuesTest : public WindowTest {
    Q_OBJECT
private slots:
    void openingShowsTheUnit_data() { AddForms(); }
    void openingShowsTheUnit() {
        QFETCH(int, form);
        const Form& f = kForms[form];
        ZarqDevice& device = ConnectTo(SealedBlock(f.storedFields), 19200);
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM1 波特率:19200 地址:5"));
        const MessageRecorder messages;
        QString baud, devId, note;
        // The driver has to exist before the click that opens the dialog. Its callback only copies
        // values out, and the checks follow the click: a failing QCOMPARE inside the lambda would
        // return from the lambda alone, and the test would go on.
        const ModalDriver driver([&](QDialog& shown) {
            auto& dialog = static_cast<TemplateDialog&>(shown);
            baud = dialog.Combo(f.baud)->currentText();
            devId = dialog.Edit(f.devId)->text();
            note = NoteOf(dialog);
            SaveScreenshot(dialog, QStringLiteral("%1_read_as_opened").arg(f.name));
            dialog.Button(f.write)->click();
            dialog.close();
        });
        SaveScreenshot(*m_window, QStringLiteral("main_window_connected"));
        QTest::mouseClick(m_window->Button(f.opener), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QCOMPARE(baud, QStringLiteral("19200 BPS"));
        QCOMPARE(devId, QStringLiteral("5"));
        QCOMPARE(note, QStringLiteral("显示的是从设备读取的配置。"));
        QCOMPARE(messages.questions, QStringList{});
        QCOMPARE(messages.texts, QStringList{"设置成功：语音控制器断电重启后生效"});
        // The write stored what was read: the unit's values, not the dialog's defaults.
        QVERIFY(device.StoredConfig() == SealedBlock(f.storedFields));
    }

    void unreadValuesAreWrittenOnlyWhenAsked_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("answer");
        for (int i = 0; i < 2; ++i) {
            QTest::addRow("%s, no", kForms[i].name) << i << false;
            QTest::addRow("%s, yes", kForms[i].name) << i << true;
        }
    }
    void unreadValuesAreWrittenOnlyWhenAsked() {
        QFETCH(int, form);
        QFETCH(bool, answer);
        const Form& f = kForms[form];
        ZarqDevice& device = ConnectTo(SealedBlock(f.storedFields), 9600);
        // Set only after the connection is made, so that the scan succeeds and it is the dialog's
        // own read that fails.
        device.SetFaults({.corruptChecksum = true});
        const MessageRecorder messages;
        const QuestionAnswer answering(answer);
        QString note;
        std::size_t framesBeforeWrite = 0;
        const ModalDriver driver([&](QDialog& shown) {
            auto& dialog = static_cast<TemplateDialog&>(shown);
            note = NoteOf(dialog);
            // The fault is lifted before the write, so a "yes" can succeed; the count is taken
            // after the failed read, so that only frames of the write come on top of it.
            device.SetFaults({});
            framesBeforeWrite = device.Frames().size();
            dialog.Button(f.write)->click();
            dialog.close();
        });
        QTest::mouseClick(m_window->Button(f.opener), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QCOMPARE(note,
                 QStringLiteral("未能读取设备的配置：显示的是默认值。请检查接线后按“读取”。"));
        QCOMPARE(messages.questions, QStringList{"设备的配置尚未读取，仍要写入界面上的值吗？"});
        if (!answer) {
            QCOMPARE(messages.texts, QStringList{});
            // Refusing must send nothing: waiting for one frame more than before the click has to
            // run out its 200 ms.
            QVERIFY(!device.WaitForFrames(framesBeforeWrite + 1, 200ms));
            return;
        }
        QCOMPARE(messages.texts, QStringList{"设置成功：语音控制器断电重启后生效"});
        // The block held the code for 19200 (DC) while the line ran at 9600, so finding B8 here
        // shows that the dialog's default replaced the stored value.
        QCOMPARE(device.StoredConfig().bytes[kBaudCode], uint8_t{0xB8}); // the dialog's 9600
    }

    // A block of the other form is named, and its link opens the other dialog with the
    // block read, without reading again.
    void otherFormOpensTheOtherDialog_data() { AddForms(); }
    void otherFormOpensTheOtherDialog() {
        QFETCH(int, form);
        const Form& f = kForms[form];
        const Form& other = kForms[1 - form];
        ZarqDevice& device = ConnectTo(SealedBlock(f.otherFields), 19200);
        const MessageRecorder messages;
        const QuestionAnswer refusing(false);
        QString firstNote, secondNote, secondBaud;
        std::size_t framesAtLink = 0;
        // Declared outside the first callback, so the second driver outlives it and can still be
        // asked afterwards whether it saw a dialog.
        std::unique_ptr<ModalDriver> second;
        const ModalDriver first([&](QDialog& shown) {
            firstNote = NoteOf(shown);
            SaveScreenshot(shown, QStringLiteral("%1_other_form").arg(f.name));
            static_cast<TemplateDialog&>(shown).Button(f.write)->click();
            // Installed before the link is activated, ready for the dialog that the link opens.
            second = std::make_unique<ModalDriver>([&](QDialog& next) {
                secondNote = NoteOf(next);
                secondBaud = static_cast<TemplateDialog&>(next).Combo(other.baud)->currentText();
                next.close();
            });
            // Counted after the refused write and just before the link, so the equality at the end
            // proves that opening the second dialog sent no frame.
            framesAtLink = device.Frames().size();
            auto* note = shown.findChild<QLabel*>(QStringLiteral("unitNote"));
            emit note->linkActivated(QStringLiteral("other"));
        });
        QTest::mouseClick(m_window->Button(f.opener), Qt::LeftButton);
        QVERIFY(first.Seen());
        QVERIFY(second && second->Seen());
        QVERIFY2(firstNote.startsWith(form == 0 ? QStringLiteral("设备保存的是分路设置")
                                                : QStringLiteral("设备保存的是统一设置")),
                 qPrintable(firstNote));
        QVERIFY(firstNote.contains(QStringLiteral("<a href")));
        QCOMPARE(messages.questions.size(), 1);
        QVERIFY(messages.questions.front().contains(QStringLiteral("仍要写入吗？")));
        QCOMPARE(messages.texts, QStringList{});
        QCOMPARE(secondNote, QStringLiteral("显示的是从设备读取的配置。"));
        QCOMPARE(secondBaud, QStringLiteral("19200 BPS"));
        QCOMPARE(device.Frames().size(), framesAtLink);
    }

    void notConnectedIsNoted_data() { AddForms(); }
    // No device is added and Connect is not called, so the dialog opens with the port closed.
    void notConnectedIsNoted() {
        QFETCH(int, form);
        QString note;
        const ModalDriver driver([&](QDialog& shown) {
            note = NoteOf(shown);
            shown.close();
        });
        QTest::mouseClick(m_window->Button(kForms[form].opener), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QCOMPARE(note, QStringLiteral("未连接：显示的是默认值。打开串口后可读取设备的配置。"));
    }

    // After a new ID is written the unit answers at the old one until its power cycle; then
    // at the new one, which a new connection finds.
    void newIdWaitsForThePowerCycle() {
        ZarqDevice& device = ConnectTo(SealedBlock(kForms[0].storedFields), 19200);
        const MessageRecorder messages;
        const ModalDriver driver([&](QDialog& shown) {
            auto& dialog = static_cast<TemplateDialog&>(shown);
            dialog.Edit(IDC_UNIFIED_DEV_ID)->setText(QStringLiteral("9"));
            dialog.Button(IDC_UNIFIED_WRITE)->click();
            dialog.close();
        });
        QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
        QVERIFY(driver.Seen());
        // The write alone must not move the window to ID 9: the unit still answers at 5, as the
        // next command shows.
        QCOMPARE(m_window->m_nDevAddr, 5);
        QCOMPARE(m_window->PendingReminder(), QStringLiteral("重启后设备ID为9"));
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QVERIFY(!m_window->Text(IDC_REPLY)->text().isEmpty());

        // From here the unit answers at 9 while the window still sends to 5, so the command gets
        // no reply and the status line suggests the pending ID as the reason.
        device.PowerCycle();
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
        QCOMPARE(Status(), QStringLiteral("无应答：重启后ID已是9？请重新打开串口"));

        // The window does not switch to 9 by itself; closing and connecting again finds the new
        // address, and that also clears the reminder.
        QTest::mouseClick(m_window->Button(IDC_CLOSE_PORT), Qt::LeftButton);
        Connect();
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM1 波特率:19200 地址:9"));
        QCOMPARE(m_window->PendingReminder(), QString());
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QVERIFY(!m_window->Text(IDC_REPLY)->text().isEmpty());
    }

private:
    // The simulated unit answers at the ID held in the stored block, but its line rate is passed
    // separately, so a test can run at 9600 with a block that says 19200. The device is added
    // before Connect so that the scan can find it, and the returned reference lets a test change
    // its faults or power-cycle it later.
    ZarqDevice& ConnectTo(const ConfigBlock& stored, int rate) {
        ZarqOptions options;
        options.rate = rate;
        options.deviceId = stored.bytes[kDeviceId];
        options.storedConfig = stored;
        ZarqDevice& device = m_ports->Add(1, options);
        Connect();
        return device;
    }

    QString Status() const { return m_window->Text(IDC_STATUS)->text(); }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included after it; without that its
// meta-object would be undefined at link time.
QTEST_MAIN(UnitValuesTest)
#include "unit_values_test.moc"
