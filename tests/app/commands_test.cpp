// The fifteen command buttons in both protocols against a simulated device.

#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "protocol/segment_list.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "res/dialog_131.h"
#include "tests/app/app_fixture.h"
#include "tests/support/fd_io.h"
#include "tests/support/widget_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Presses the command buttons of a real window and compares three places: the frame the simulated
// device received, the request shown in the send field and the reply shown in the reply field.
// Most tests call ConnectTo(), which connects to a healthy device and then switches on the faults
// wanted, next Run(), which fills the fields and clicks, and at last Sent() for the frame on the
// line. The later tests disturb the exchange with stale, late, damaged or missing replies and with
// a lost line, and check that no wrong reply is shown or accepted.
constexpr int kPlain = 0;
// Both values are indices in the protocol box, where Run() selects them; one row passes -1 for no
// selection.
constexpr int kModbus = 1;

// Frames are written as the trace fields show them, with a blank after each byte, the last one
// included, so they compare directly with the fields' text and with Hex().
struct CommandRow {
    const char* name;
    int button;
    // The third byte is the length of the whole frame and the last one the low byte of the sum of
    // all before it. For "停止", F0 + 01 + 05 + 0A = 100 hex, which leaves 00.
    const char* plain;
    const char* plainReply;
    const char* modbus; // the device echoes a Modbus write
};

// Segment text "3"; the device answers with address 1.
// clang-format off
constexpr CommandRow kCommandRows[] = {
    {"放音", IDC_PLAY, "F0 01 06 04 03 FE ", "F0 01 06 04 00 FB ", "01 06 00 04 00 03 88 0A "},
    {"循环放音", IDC_LOOP_PLAY, "F0 01 06 0B 03 05 ", "F0 01 06 0B 00 02 ", "01 06 00 0B 00 03 B8 09 "},
    {"停止循环", IDC_STOP_LOOP, "F0 01 05 0C 02 ", "F0 01 06 0C 00 03 ", "01 06 00 0C 00 00 49 C9 "},
    {"音+", IDC_VOLUME_UP, "F0 01 05 05 FB ", "F0 01 06 05 00 FC ", "01 06 00 05 00 00 99 CB "},
    {"音-", IDC_VOLUME_DOWN, "F0 01 05 06 FC ", "F0 01 06 06 00 FD ", "01 06 00 06 00 00 69 CB "},
    {"上一曲", IDC_PREV, "F0 01 05 08 FE ", "F0 01 06 08 00 FF ", "01 06 00 08 00 00 08 08 "},
    {"下一曲", IDC_NEXT, "F0 01 05 07 FD ", "F0 01 06 07 00 FE ", "01 06 00 07 00 00 38 0B "},
    {"暂停", IDC_PAUSE, "F0 01 05 09 FF ", "F0 01 06 09 00 00 ", "01 06 00 09 00 00 59 C8 "},
    {"停止", IDC_STOP, "F0 01 05 0A 00 ", "F0 01 06 0A 00 01 ", "01 06 00 0A 00 00 A9 C8 "},
    {"485通讯开", IDC_485_ON, "F0 01 05 0D 03 ", "F0 01 06 0D 00 04 ", "01 06 00 0D 00 00 18 09 "},
    {"485通讯关", IDC_485_OFF, "F0 01 05 0E 04 ", "F0 01 06 0E 00 05 ", "01 06 00 0E 00 00 E8 09 "},
    {"MP3打开", IDC_MP3_ON, "F0 01 05 0F 05 ", "F0 01 06 0F 00 06 ", "01 06 00 0F 00 00 B9 C9 "},
    {"MP3关闭", IDC_MP3_OFF, "F0 01 05 10 06 ", "F0 01 06 10 00 07 ", "01 06 00 10 00 00 88 0F "},
    {"备用1", IDC_SPARE1, "F0 01 05 11 07 ", "F0 01 06 11 00 08 ", "01 06 00 11 00 00 D9 CF "},
    {"备用2", IDC_SPARE2, "F0 01 05 12 08 ", "F0 01 06 12 00 09 ", "01 06 00 12 00 00 29 CF "},
};
// clang-format on

} // namespace

class CommandsTest : public WindowTest {
    Q_OBJECT
private slots:
    void commandTable_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        for (const CommandRow& row : kCommandRows) {
            QTest::addRow("%s 普通", row.name)
                << row.button << kPlain << row.plain << row.plainReply;
            // The Modbus frame serves as request and reply. Its register number is the command
            // byte of the plain frame: "循环放音" is 0B in both.
            QTest::addRow("%s ModBus RTU", row.name)
                << row.button << kModbus << row.modbus << row.modbus;
        }
    }
    void commandTable() {
        QFETCH(int, button);
        QFETCH(int, protocol);
        QFETCH(QString, request);
        QFETCH(QString, reply);
        ZarqDevice& device = ConnectTo({});
        Run(button, protocol, QStringLiteral("3"));
        // The frame is taken from the device and not just from the send field, so a field that
        // shows something other than what was sent fails.
        QCOMPARE(Hex(Sent(device)), request);
        QCOMPARE(m_window->Edit(IDC_SEND)->text(), request);
        // Read without waiting: the click returns after the exchange is over, so the field is
        // already final.
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), reply);
    }

    // The reply to an earlier request, which nobody read, waits in the input. A purge
    // discards it; the three plain commands that write without one find it there once their
    // request has left, so it is stale, not their reply.
    void staleReplyInTheInput_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("stale");
        QTest::addColumn<QString>("reply");
        const std::size_t count = std::size(kCommandRows);
        for (std::size_t i = 0; i < count; ++i) {
            // The stale reply belongs to another command, so it cannot pass for the own one.
            const CommandRow& row = kCommandRows[i];
            // The remainder wraps the last row round to the first, so "备用2" gets the stale reply
            // of "放音".
            const CommandRow& other = kCommandRows[(i + 1) % count];
            QTest::addRow("%s 普通", row.name)
                << row.button << kPlain << other.plain << other.plainReply << row.plainReply;
            QTest::addRow("%s ModBus RTU", row.name)
                << row.button << kModbus << other.modbus << other.modbus << row.modbus;
        }
    }
    void staleReplyInTheInput() {
        QFETCH(int, button);
        QFETCH(int, protocol);
        QFETCH(QString, earlier);
        QFETCH(QString, stale);
        QFETCH(QString, reply);
        ConnectTo({});
        // The earlier request goes out on the tool's port; its whole reply is left unread.
        const Bytes request = HexBytes(earlier);
        QCOMPARE(WritePort(request.data(), static_cast<int>(request.size())),
                 static_cast<int>(request.size()));
        // Waits until every byte of the stale reply is queued. If the command started earlier, the
        // reply could still be on its way and the test would not show what it is meant to.
        QTRY_COMPARE(InputQueued(g_hPort.Fd()), static_cast<int>(HexBytes(stale).size()));
        Run(button, protocol, QStringLiteral("3"));
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), reply);
    }

    // Whole numbers 1 to 128 between blanks, as typed, or nothing at all: a refused text
    // (request "") is one message and no frame.
    void segmentTexts_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("request");
        // clang-format off
        QTest::newRow("play 1 2 3") << IDC_PLAY << kPlain << "1 2 3" << "F0 01 08 04 01 02 03 03 ";
        QTest::newRow("play empty sends none") << IDC_PLAY << kPlain << "" << "F0 01 05 04 FA ";
        QTest::newRow("play 3, two blanks, 5") << IDC_PLAY << kPlain << "3  5" << "F0 01 07 04 03 05 04 ";
        QTest::newRow("play blank 7") << IDC_PLAY << kPlain << " 7" << "F0 01 06 04 07 02 ";
        QTest::newRow("play tab and new line") << IDC_PLAY << kPlain << "3\t5\n7" << "F0 01 08 04 03 05 07 0C ";
        QTest::newRow("play full width") << IDC_PLAY << kPlain << "\uFF13\u3000\uFF15" << "F0 01 07 04 03 05 04 ";
        QTest::newRow("play 128") << IDC_PLAY << kPlain << "128" << "F0 01 06 04 80 7B ";
        QTest::newRow("play 200 refused") << IDC_PLAY << kPlain << "200" << "";
        QTest::newRow("play 0 refused") << IDC_PLAY << kPlain << "0" << "";
        QTest::newRow("play comma refused") << IDC_PLAY << kPlain << "3,4" << "";
        QTest::newRow("play -5 3 refused") << IDC_PLAY << kPlain << "-5 3" << "";
        QTest::newRow("Modbus play sends the first") << IDC_PLAY << kModbus << "1 2 3" << "01 06 00 04 00 01 09 CB ";
        QTest::newRow("Modbus play empty sends 0") << IDC_PLAY << kModbus << "" << "01 06 00 04 00 00 C8 0B ";
        QTest::newRow("Modbus play abc refused") << IDC_PLAY << kModbus << "abc" << "";
        QTest::newRow("loop 128") << IDC_LOOP_PLAY << kPlain << "128" << "F0 01 06 0B 80 82 ";
        QTest::newRow("Modbus loop 128") << IDC_LOOP_PLAY << kModbus << "128" << "01 06 00 0B 00 80 F9 A8 ";
        QTest::newRow("loop 300 refused") << IDC_LOOP_PLAY << kPlain << "300" << "";
        QTest::newRow("loop abc refused") << IDC_LOOP_PLAY << kPlain << "abc" << "";
        QTest::newRow("loop 0 refused") << IDC_LOOP_PLAY << kPlain << "0" << "";
        QTest::newRow("loop emoji refused") << IDC_LOOP_PLAY << kPlain << "\U0001F600" << "";
        QTest::newRow("loop -5 3 refused") << IDC_LOOP_PLAY << kPlain << "-5 3" << "";
        QTest::newRow("loop empty refused") << IDC_LOOP_PLAY << kPlain << "" << "";
        QTest::newRow("Modbus loop 300 refused") << IDC_LOOP_PLAY << kModbus << "300" << "";
        QTest::newRow("no protocol selected is plain") << IDC_PAUSE << -1 << "" << "F0 01 05 09 FF ";
        QTest::newRow("no segment, no check") << IDC_PAUSE << kPlain << "abc" << "F0 01 05 09 FF ";
        // clang-format on
    }
    void segmentTexts() {
        QFETCH(int, button);
        QFETCH(int, protocol);
        QFETCH(QString, segment);
        QFETCH(QString, request);
        ZarqDevice& device = ConnectTo({});
        m_window->Edit(IDC_SEND)->setText(QStringLiteral("AA "));
        const MessageRecorder messages;
        Run(button, protocol, segment);
        if (request.isEmpty()) {
            QCOMPARE(messages.texts,
                     QStringList{QStringLiteral("段号应为1到128之间的整数，最多123个")});
            QCOMPARE(m_window->Edit(IDC_SEND)->text(), QStringLiteral("AA "));
            QVERIFY(!device.WaitForFrames(1, 200ms));
            return;
        }
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(m_window->Edit(IDC_SEND)->text(), request);
        QCOMPARE(Hex(Sent(device)), request);
    }

    // Pasted text is taken whole: a list that a frame holds goes out whole, one that it does
    // not is refused whole, never cut into another number.
    void pastedSegmentsAreNeverCut_data() {
        QTest::addColumn<int>("numbers");
        QTest::addColumn<bool>("sent");
        QTest::newRow("100 numbers, 299 characters") << 100 << true;
        QTest::newRow("123 numbers, a full frame") << 123 << true;
        QTest::newRow("124 numbers") << 124 << false;
    }
    void pastedSegmentsAreNeverCut() {
        QFETCH(int, numbers);
        QFETCH(bool, sent);
        ZarqDevice& device = ConnectTo({});
        QLineEdit* field = m_window->Edit(IDC_SEGMENT);
        QStringList list;
        for (int n = 0; n < numbers; ++n)
            list << QStringLiteral("%1").arg(100 + n % 29);
        field->setFocus();
        field->insert(list.join(QLatin1Char(' ')));
        QCOMPARE(field->text(), list.join(QLatin1Char(' ')));
        const MessageRecorder messages;
        QTest::mouseClick(m_window->Button(IDC_PLAY), Qt::LeftButton);
        if (!sent) {
            QCOMPARE(messages.texts.size(), 1);
            QVERIFY(!device.WaitForFrames(1, 200ms));
            return;
        }
        const Bytes frame = Sent(device);
        QCOMPARE(frame.size(), std::size_t(5 + numbers));
        QCOMPARE(frame[2], uint8_t(frame.size()));
        QCOMPARE(frame[4 + numbers - 1], uint8_t(100 + (numbers - 1) % 29));
    }

    void enterInTheSegmentFieldPlays() {
        ZarqDevice& device = ConnectTo({});
        QLineEdit* field = m_window->Edit(IDC_SEGMENT);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("7"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(Hex(Sent(device)), QStringLiteral("F0 01 06 04 07 02 "));
        QVERIFY(m_window->isVisible());
    }

    void addressIsTheLow8Bits() {
        ZarqDevice& device = ConnectTo({});
        // 257 is 101 hex, so the frame carries address 01 and equals the one for address 1.
        m_window->m_nDevAddr = 257;
        Run(IDC_PAUSE, kPlain, QString());
        QCOMPARE(Hex(Sent(device)), QStringLiteral("F0 01 05 09 FF "));
    }

    // What the operator typed stays until they change it, whatever a command does.
    void typedSegmentIsNeverOverwritten() {
        ZarqDevice& device = ConnectTo({});
        QLineEdit* field = m_window->Edit(IDC_SEGMENT);
        // In a fresh window: type 3, "暂停", then "放音" plays 3.
        QTest::keyClicks(field, QStringLiteral("3"));
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("3"));
        QTest::mouseClick(m_window->Button(IDC_PLAY), Qt::LeftButton);
        QVERIFY(device.WaitForFrames(2, 2s));
        QCOMPARE(Hex(device.Frames()[1].bytes), QStringLiteral("F0 01 06 04 03 FE "));
        // Play "3", type "6", "暂停": the field shows 6, and "放音" sends 6.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("6"));
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("6"));
        QTest::mouseClick(m_window->Button(IDC_PLAY), Qt::LeftButton);
        QVERIFY(device.WaitForFrames(4, 2s));
        QCOMPARE(Hex(device.Frames()[3].bytes), QStringLiteral("F0 01 06 04 06 01 "));
    }

    // No valid reply is said in the status line, with the likely cause; a reply puts the
    // connection back.
    void noReplyIsSaidInTheStatus() {
        ZarqDevice& device = ConnectTo({});
        QLabel* status = m_window->Text(IDC_STATUS);
        const QString connected = status->text();
        QVERIFY2(connected.endsWith(QStringLiteral(" 地址:1")), qPrintable(connected));
        const MessageRecorder messages;
        m_window->m_nDevAddr = 7;
        FaultSwitches silent;
        silent.silent = true;
        device.SetFaults(silent);
        Run(IDC_PAUSE, kPlain, QString());
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
        QCOMPARE(status->text(), QStringLiteral("无应答：请检查接线和设备电源"));
        QVERIFY2(
            status->toolTip().startsWith(QStringLiteral("已连接 端口:COM1 波特率:9600 地址:7\n")),
            qPrintable(status->toolTip()));
        QCOMPARE(messages.texts, QStringList());
        device.SetFaults({});
        m_window->m_nDevAddr = 1;
        Run(IDC_PAUSE, kPlain, QString());
        QVERIFY(!m_window->Text(IDC_REPLY)->text().isEmpty());
        QCOMPARE(status->text(), connected);
    }

    void modbusSendsOneNumberAndSaysSo_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("note");
        QTest::newRow("Modbus play") << IDC_PLAY << kModbus << "只发送了第一个段号 3";
        QTest::newRow("Modbus loop") << IDC_LOOP_PLAY << kModbus << "只发送了第一个段号 3";
        QTest::newRow("plain loop") << IDC_LOOP_PLAY << kPlain << "只发送了第一个段号 3";
        QTest::newRow("plain play sends both") << IDC_PLAY << kPlain << "";
    }
    void modbusSendsOneNumberAndSaysSo() {
        QFETCH(int, button);
        QFETCH(int, protocol);
        QFETCH(QString, note);
        ConnectTo({});
        const QString connected = m_window->Text(IDC_STATUS)->text();
        Run(button, protocol, QStringLiteral("3 5"));
        QVERIFY(!m_window->Text(IDC_REPLY)->text().isEmpty());
        QCOMPARE(m_window->Text(IDC_STATUS)->text(), note.isEmpty() ? connected : note);
    }

    void withoutPortEveryButtonAsksToConnect_data() {
        QTest::addColumn<int>("button");
        for (const CommandRow& row : kCommandRows)
            QTest::newRow(row.name) << row.button;
    }
    void withoutPortEveryButtonAsksToConnect() {
        QFETCH(int, button);
        m_window->Edit(IDC_SEND)->setText(QStringLiteral("AA "));
        const MessageRecorder messages;
        Run(button, kPlain, QStringLiteral("4"));
        QCOMPARE(messages.texts, QStringList{QStringLiteral("请连接设备：先打开串口")});
        QCOMPARE(messages.kinds, QList{MessageKind::Failure});
        QCOMPARE(m_window->Edit(IDC_SEND)->text(), QStringLiteral("AA "));
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
        QCOMPARE(m_window->Edit(IDC_SEGMENT)->text(), QStringLiteral("4"));
    }

    void strayByteBeforeTheReply_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("reply");
        QTest::newRow("放音 hunts past it") << IDC_PLAY << "F0 01 06 04 00 FB ";
        // The two commands read differently: "放音" skips bytes until a frame starts, while "暂停"
        // shows nothing when the first byte is wrong.
        QTest::newRow("暂停 gives up") << IDC_PAUSE << "";
    }
    void strayByteBeforeTheReply() {
        QFETCH(int, button);
        QFETCH(QString, reply);
        FaultSwitches faults;
        faults.strayBytes = 1;
        ConnectTo(faults);
        Run(button, kPlain, QStringLiteral("3"));
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), reply);
    }

    // A hang-up under the exchange closes the port and is told once; the next command finds
    // no port.
    void lostLineClosesThePort_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("protocol");
        for (const CommandRow& row : kCommandRows) {
            QTest::addRow("%s 普通", row.name) << row.button << kPlain;
            QTest::addRow("%s ModBus RTU", row.name) << row.button << kModbus;
        }
    }
    void lostLineClosesThePort() {
        QFETCH(int, button);
        QFETCH(int, protocol);
        ZarqDevice& device = ConnectTo({.hangUp = true});
        const MessageRecorder messages;
        Run(button, protocol, QStringLiteral("3"));
        QVERIFY(device.HungUp());
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("串口已断开：请检查连接线，然后重新打开串口")});
        QVERIFY(!g_hPort);
        QCOMPARE(m_window->Text(IDC_STATUS)->text(), QStringLiteral("未连接"));
        // The request went out and is shown; no reply came.
        QCOMPARE(m_window->Edit(IDC_SEND)->text(), Hex(Sent(device)));
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());

        Run(button, protocol, QStringLiteral("3"));
        QCOMPARE(messages.texts, (QStringList{"串口已断开：请检查连接线，然后重新打开串口",
                                              "请连接设备：先打开串口"}));
    }

    // The far side gone before the request: the write itself fails. Its name goes with it:
    // the number of its pseudo-terminal, freed, may be another test's at once, and the
    // window would rightly take that for the same port back.
    void endedSimulatorClosesThePort() {
        ZarqDevice& device = ConnectTo({});
        device.Stop();
        m_ports->Unplug(1);
        const MessageRecorder messages;
        Run(IDC_PAUSE, kModbus, QString());
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("串口已断开：请检查连接线，然后重新打开串口")});
        QVERIFY(!g_hPort);
        QCOMPARE(m_window->Text(IDC_STATUS)->text(), QStringLiteral("未连接"));
    }

    // Every echo comes after its read window and lands in the next command's; only the echo
    // of the request itself is a reply, so no command shows another one's.
    void lateModbusEchoIsNeverAnotherCommandsReply() {
        // One connection for all fifteen commands, on purpose: each late echo has to meet the
        // command after it. As every command has its own register number, a foreign echo can be
        // told from the right one.
        ConnectTo({.extraDelay = 120ms});
        for (const CommandRow& row : kCommandRows) {
            Run(row.button, kModbus, QStringLiteral("3"));
            const QString reply = m_window->Text(IDC_REPLY)->text();
            // Empty is allowed because the command's own echo may come too late for it; what must
            // not appear is any other frame.
            QVERIFY2(reply.isEmpty() || reply == QLatin1String(row.modbus),
                     qPrintable(QStringLiteral("%1 shows %2").arg(row.name, reply)));
        }
    }

    // A reply that comes after its window closed is discarded before the next request: the
    // next "暂停", which the device leaves unanswered, shows no reply.
    void lateReplyIsNotTheNextRequests_data() {
        QTest::addColumn<int>("protocol");
        QTest::newRow("普通") << kPlain;
        QTest::newRow("ModBus RTU") << kModbus;
    }
    void lateReplyIsNotTheNextRequests() {
        QFETCH(int, protocol);
        ZarqDevice& device = ConnectTo({.extraDelay = 150ms});
        Run(IDC_PAUSE, protocol, QString());
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
        // The first reply is still outstanding at this point. The same command is sent again, so
        // that reply would match the new request byte for byte, and only discarding it in time
        // keeps the field empty.
        device.SetFaults({.silent = true});
        Run(IDC_PAUSE, protocol, QString());
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
        // Proves that the device did send the first reply; otherwise the empty fields above would
        // mean nothing.
        QVERIFY(device.WaitForReplies(1, 2s));
    }

    // A write acknowledgement that came late after "暂停" waits in the input; a write that
    // the device then leaves unanswered must not take it for its own.
    void staleAcknowledgementIsNoWriteReply_data() {
        QTest::addColumn<int>("opener");
        QTest::addColumn<int>("write");
        QTest::newRow("统一设置") << IDC_UNIFIED_SET << IDC_UNIFIED_WRITE;
        QTest::newRow("分路设置") << IDC_CHANNEL_SET << IDC_CHANNEL_WRITE;
    }
    void staleAcknowledgementIsNoWriteReply() {
        QFETCH(int, opener);
        QFETCH(int, write);
        ZarqDevice& device = ConnectTo({.staleWriteAck = true});
        Run(IDC_PAUSE, kPlain, QString());
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QStringLiteral("F0 01 06 09 00 00 "));
        QTRY_COMPARE(InputQueued(g_hPort.Fd()), static_cast<int>(kStaleWriteAck.size()));
        device.SetFaults({.silent = true});

        const MessageRecorder messages;
        const ModalDriver settings([&](QDialog& shown) {
            static_cast<TemplateDialog&>(shown).Button(write)->click();
            shown.close();
        });
        QTest::mouseClick(m_window->Button(opener), Qt::LeftButton);
        QVERIFY(settings.Seen());
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("设置失败：没有收到有效应答，请检查接线后重试")});
    }

    void modbusReplyWithBadCrcIsNotShown() {
        FaultSwitches faults;
        faults.corruptChecksum = true;
        ConnectTo(faults);
        Run(IDC_PAUSE, kModbus, QString());
        // The fault spoils the device's reply, not the request, which must still go out and be
        // shown with its correct CRC.
        QCOMPARE(m_window->Edit(IDC_SEND)->text(), QStringLiteral("01 06 00 09 00 00 59 C8 "));
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
    }

private:
    // The order matters: a device that is silent or hangs up from the start would not be found by
    // the connection scan, so the faults come after Connect(). Clearing the frames last removes
    // the scan's probes, which Sent() would otherwise return as the first frame.
    ZarqDevice& ConnectTo(FaultSwitches faults) {
        ZarqDevice& device = m_ports->Add(1);
        Connect(); // "确定" with COM1 selected
        device.SetFaults(faults);
        device.ClearFrames();
        return device;
    }

    // Types the segment text, chooses the protocol and presses the button.
    void Run(int button, int protocol, const QString& segment) {
        m_window->Edit(IDC_SEGMENT)->setText(segment);
        m_window->m_cbProtocol->setCurrentIndex(protocol);
        // The click runs the handler to its end, so the caller can read fields and messages as
        // soon as Run() returns.
        QTest::mouseClick(m_window->Button(button), Qt::LeftButton);
    }

    // The first frame on the line since ConnectTo; empty when none came.
    static Bytes Sent(const ZarqDevice& device) {
        // The wait ends as soon as a frame is there, so the two seconds are spent only when none
        // comes.
        return device.WaitForFrames(1, 2s) ? device.Frames().front().bytes : Bytes();
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
