// The port dialog and the connection procedure against simulated devices.

#include "app/connect_dlg.h"
#include "app/remembered.h"
#include "app/voice_ctl_dlg.h"
#include "link/port_description.h"
#include "link/port_io.h"
#include "link/serial_port.h"
#include "protocol/plain_frame.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "res/dialog_131.h"
#include "tests/app/app_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/widget_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(FaultSwitches)

namespace {

const Bytes kProbe(kProbeRequest.begin(), kProbeRequest.end());

// The port dialog's texts below the list: the device line and the access line.
QStringList InfoLines(QDialog& dialog) {
    QStringList lines;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() != QStringLiteral("端口:"))
            lines << label->text();
    return lines;
}

// The system's calls, but the first after each write comes `late` later: the window held up
// between its write and its read, as a busy PC holds it.
class LateLookingIo final : public PortIo {
public:
    LateLookingIo(PortIo& system, std::chrono::milliseconds late)
        : m_system(system), m_late(late) {}
    int Poll(int fd, short events, short& revents, int timeoutMs) override {
        Hold();
        return m_system.Poll(fd, events, revents, timeoutMs);
    }
    ssize_t Read(int fd, void* buffer, std::size_t n) override {
        Hold();
        return m_system.Read(fd, buffer, n);
    }
    ssize_t Write(int fd, const void* bytes, std::size_t n) override {
        Hold();
        const ssize_t written = m_system.Write(fd, bytes, n);
        m_held = true;
        return written;
    }
    int OutputQueued(int fd) override {
        Hold();
        return m_system.OutputQueued(fd);
    }
    int InputQueued(int fd) override {
        Hold();
        return m_system.InputQueued(fd);
    }
    void Purge(int fd) override {
        Hold();
        m_system.Purge(fd);
    }
    Clock::time_point Now() override {
        Hold();
        return m_system.Now();
    }
    void Sleep(Clock::duration duration) override {
        Hold();
        m_system.Sleep(duration);
    }

private:
    void Hold() {
        if (std::exchange(m_held, false))
            std::this_thread::sleep_for(m_late);
    }

    PortIo& m_system;
    std::chrono::milliseconds m_late;
    bool m_held = false;
};

} // namespace

class ConnectionTest : public WindowTest {
    Q_OBJECT
private slots:
    void scanStopsAtTheAnsweringRate_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<int>>("probed");
        QTest::newRow("9600") << 9600 << QList<int>{9600};
        QTest::newRow("19200") << 19200 << QList<int>{9600, 4800, 14400, 19200};
        QTest::newRow("115200") << 115200
                                << QList<int>{9600, 4800, 14400, 19200, 38400, 57600, 115200};
    }
    void scanStopsAtTheAnsweringRate() {
        QFETCH(int, rate);
        QFETCH(QList<int>, probed);
        ZarqOptions options;
        options.rate = rate;
        ZarqDevice& device = m_ports->Add(3, options);
        Connect();
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM3 波特率:%1 地址:1").arg(rate));
        QVERIFY(g_hPort);
        // The probes, then the configuration read that gives the unit's address.
        QList<int> speeds;
        std::vector<ReceivedFrame> frames = device.Frames();
        QCOMPARE(frames.back().bytes, HexBytes("F0 00 05 02 F7"));
        QCOMPARE(frames.back().lineSpeed, rate);
        frames.pop_back();
        for (const ReceivedFrame& frame : frames) {
            QCOMPARE(frame.bytes, kProbe);
            speeds << frame.lineSpeed;
        }
        QCOMPARE(speeds, probed);
    }

    void noAnswerLeavesThePortOpenAt9600_data() {
        QTest::addColumn<FaultSwitches>("faults");
        FaultSwitches silent, wrongSum, shortReply;
        silent.silent = true;
        wrongSum.corruptChecksum = true;
        shortReply.truncateTo = 5;
        QTest::newRow("silent") << silent;
        QTest::newRow("wrong frame sum") << wrongSum;
        QTest::newRow("five of six bytes") << shortReply;
    }
    void noAnswerLeavesThePortOpenAt9600() {
        QFETCH(FaultSwitches, faults);
        ZarqOptions options;
        options.faults = faults;
        ZarqDevice& device = m_ports->Add(3, options);
        Connect();
        QCOMPARE(Status(), QStringLiteral("未找到设备 端口:COM3 已试7种波特率 停在9600"));
        // The last probe got no answer, so the device may still be waiting out its silence.
        QVERIFY(device.WaitForFrames(7, 2s));
        QCOMPARE(device.Frames().size(), std::size_t(7));
        // Commands now reach the device at 9600.
        device.ClearFrames();
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QVERIFY(device.WaitForFrames(1, 2s));
        const ReceivedFrame pause{{0xF0, 0x01, 0x05, 0x09, 0xFF}, 9600};
        QCOMPARE(device.Frames().front(), pause);
    }

    // A unit at 19200 behind a line that echoes, the echo held back 10 ms as a USB adapter
    // does: the scan takes the echo off at every rate and finds the unit, the status says the
    // line echoes, and both protocols show the unit's own reply.
    void echoingLineIsSaidAndTakenOff() {
        ZarqOptions options;
        options.rate = 19200;
        options.faults.echoAfter = std::chrono::milliseconds(10);
        m_ports->Add(3, options);
        Connect();
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM3 波特率:19200 地址:1（回显）"));
        m_window->m_cbProtocol->setCurrentIndex(1);
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QStringLiteral("01 06 00 09 00 00 59 C8 "));
        m_window->m_cbProtocol->setCurrentIndex(0);
        QTest::mouseClick(m_window->Button(IDC_PREV), Qt::LeftButton);
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QStringLiteral("F0 01 06 08 00 FF "));
    }

    // A window held up after each write, 2 to 12 ms, against a unit that answers after 1 ms
    // at 115200 bit/s: both protocols still show the unit's reply, and the line is not said
    // to echo.
    void aWindowThatLooksLateStillHearsAFastUnit() {
        ZarqOptions options;
        options.rate = 115200;
        options.turnaround = 1ms;
        m_ports->Add(3, options);
        Connect();
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM3 波特率:115200 地址:1"));
        for (const auto late : {2ms, 5ms, 12ms}) {
            LateLookingIo io(CurrentPortIo(), late);
            SetPortIo(&io);
            m_window->m_cbProtocol->setCurrentIndex(1);
            QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
            const QString modbus = m_window->Text(IDC_REPLY)->text();
            m_window->m_cbProtocol->setCurrentIndex(0);
            QTest::mouseClick(m_window->Button(IDC_PREV), Qt::LeftButton);
            const QString plain = m_window->Text(IDC_REPLY)->text();
            SetPortIo(nullptr);
            QCOMPARE(modbus, QStringLiteral("01 06 00 09 00 00 59 C8 "));
            QCOMPARE(plain, QStringLiteral("F0 01 06 08 00 FF "));
            QCOMPARE(Status(), QStringLiteral("已连接 端口:COM3 波特率:115200 地址:1"));
        }
    }

    // A loopback plug and no unit: the Modbus echo, byte for byte a reply, is shown as none,
    // and once the line is known to echo the status says so.
    void loopbackGivesNoModbusReply() {
        ZarqOptions options;
        options.faults.silent = true;
        options.faults.echoAfter = std::chrono::milliseconds(0);
        m_ports->Add(3, options);
        Connect();
        QCOMPARE(Status(), QStringLiteral("未找到设备 端口:COM3 已试7种波特率 停在9600"));
        m_window->m_cbProtocol->setCurrentIndex(1);
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(m_window->Text(IDC_REPLY)->text(), QString());
        QCOMPARE(Status(), QStringLiteral("无应答：设备ID是1吗？"));
        QVERIFY(m_window->Text(IDC_STATUS)
                    ->toolTip()
                    .startsWith(
                        QStringLiteral("未找到设备 端口:COM3 已试7种波特率 停在9600（回显）\n")));
    }

    // With no port to choose "确定" is off, and neither it nor Enter can close the
    // connection in use to end in "端口错误".
    void emptyListOffersNoOk() {
        m_ports->Add(1);
        Connect(); // this program holds COM1 now, the only port
        QStringList items{QStringLiteral("not empty")};
        bool okEnabled = true;
        bool openAfterEnter = false;
        Connect([&](CConnectDlg& dialog) {
            items = Items(dialog.m_cbPort);
            okEnabled = dialog.Button(IDC_PORT_OK)->isEnabled();
            QTest::mouseClick(dialog.Button(IDC_PORT_OK), Qt::LeftButton);
            QTest::keyClick(dialog.m_cbPort, Qt::Key_Return);
            openAfterEnter = dialog.isVisible();
            dialog.reject();
        });
        QCOMPARE(items, QStringList());
        QVERIFY(!okEnabled);
        QVERIFY(openAfterEnter);
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM1 波特率:9600 地址:1"));
        QVERIFY(g_hPort);
    }

    // The port accepted last is chosen again in the next run, and the protocol box keeps
    // its choice; a remembered port no longer offered leaves the first one chosen.
    void lastPortAndProtocolAreRemembered() {
        for (const int n : {1, 2, 3})
            m_ports->Add(n);
        QString selected;
        Connect([&](CConnectDlg& dialog) {
            selected = dialog.m_cbPort->currentText();
            dialog.m_cbPort->setCurrentIndex(dialog.m_cbPort->findText(QStringLiteral("COM2")));
        });
        QCOMPARE(selected, QStringLiteral("COM1"));
        m_window->m_cbProtocol->setCurrentIndex(1);
        m_window.reset();
        ClosePort(); // as the end of the run does

        m_window = std::make_unique<CVoiceCtlDlg>();
        m_window->show();
        QCOMPARE(m_window->m_cbProtocol->currentIndex(), 1);
        Connect([&](CConnectDlg& dialog) { selected = dialog.m_cbPort->currentText(); });
        QCOMPARE(selected, QStringLiteral("COM2"));
        ClosePort();

        std::filesystem::remove(m_ports->PathOf(2));
        Connect([&](CConnectDlg& dialog) {
            selected = dialog.m_cbPort->currentText();
            dialog.reject();
        });
        QCOMPARE(selected, QStringLiteral("COM1"));
    }

    void listIsSortedAsTextWithTheFirstSelected() {
        ZarqDevice& device = m_ports->Add(1);
        m_ports->Link(2, device.SlavePath());
        m_ports->Link(10, device.SlavePath());
        QStringList items;
        QString selected;
        QStringList info;
        int itemHeight = 0;
        Connect([&](CConnectDlg& dialog) {
            items = Items(dialog.m_cbPort);
            selected = dialog.m_cbPort->currentText();
            info = InfoLines(dialog);
            itemHeight = dialog.m_cbPort->view()->sizeHintForRow(0);
            SaveScreenshot(dialog, QStringLiteral("port_dialog"));
        });
        QCOMPARE(itemHeight, 15);
        QCOMPARE(items, (QStringList{"COM1", "COM10", "COM2"}));
        QCOMPARE(selected, QStringLiteral("COM1"));
        const QString deviceLine =
            QString::fromStdString("COM1: " + m_ports->PathOf(1) + " → " + device.SlavePath());
        QVERIFY2(info.contains(deviceLine), qPrintable(info.join('|')));
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM1 波特率:9600 地址:1"));
    }

    // Linux names its ports COM1-COM29: an entry COM35 is no port, nor is it explained.
    void namesAboveCom29AreNoPortsOnLinux() {
        ZarqDevice& device = m_ports->Add(3);
        m_ports->Link(35, device.SlavePath());
        m_ports->Link(200, device.SlavePath());
        QStringList items;
        QStringList info;
        Connect([&](CConnectDlg& dialog) {
            items = Items(dialog.m_cbPort);
            info = InfoLines(dialog);
            dialog.reject();
        });
        QCOMPARE(items, QStringList{"COM3"});
        QVERIFY2(!info.join('|').contains(QStringLiteral("COM35")), qPrintable(info.join('|')));
    }

    // One line for each port not offered; a port another program holds names that program
    // where the system shows it.
    void portsNotOfferedAreExplained() {
        ZarqDevice& device = m_ports->Add(1);
        m_ports->Add(2);
        m_ports->Add(3);
        // A descriptor of another kind holds COM2: no program to name.
        const UniqueFd other(open(m_ports->PathOf(2).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        QVERIFY(other && flock(other.Fd(), LOCK_EX | LOCK_NB) == 0);
        // Another program holds COM3: a shell that locks it and becomes `sleep`.
        ChildProcess holder("/bin/sh",
                            {"-c", "exec 3<>'" + m_ports->PathOf(3) +
                                       "' && flock -n 3 && echo ready && exec sleep 30"});
        QVERIFY(holder.Started() && !holder.Out().LineWith("ready").empty());
        QStringList items, info;
        Connect([&](CConnectDlg& dialog) {
            items = Items(dialog.m_cbPort);
            info = InfoLines(dialog);
        });
        QCOMPARE(items, QStringList{"COM1"});
        const QStringList reasons = info.join('\n').split('\n');
        QVERIFY2(reasons.contains(QStringLiteral("COM2 (%1) 正被其他程序占用")
                                      .arg(QString::fromStdString(m_ports->PathOf(2)))),
                 qPrintable(info.join('|')));
        QVERIFY2(reasons.contains(QStringLiteral("COM3 (%1) 正被其他程序占用：sleep (%2)")
                                      .arg(QString::fromStdString(m_ports->PathOf(3)))
                                      .arg(holder.Pid())),
                 qPrintable(info.join('|')));
        // Now this program holds COM1.
        QVERIFY(device.Frames().size() == 2 && g_hPort); // the probe and the address read
        Connect([&](CConnectDlg& dialog) {
            items = Items(dialog.m_cbPort);
            info = InfoLines(dialog);
            SaveScreenshot(dialog, QStringLiteral("port_dialog_ports_not_offered"));
            dialog.reject();
        });
        QCOMPARE(items, QStringList());
        QVERIFY2(info.join('|').contains(QStringLiteral("COM1 已由本程序打开")),
                 qPrintable(info.join('|')));
    }

    void linkThatPointsNowhereIsNamed() {
        m_ports->Add(1);
        const std::string gone = m_ports->PathOf(1) + "-gone";
        m_ports->Link(3, gone);
        QStringList items, info;
        Connect([&](CConnectDlg& dialog) {
            items = Items(dialog.m_cbPort);
            info = InfoLines(dialog);
        });
        QCOMPARE(items, QStringList{"COM1"});
        const QString line =
            QStringLiteral("COM3 (%1 → %2) 链接无效")
                .arg(QString::fromStdString(m_ports->PathOf(3)), QString::fromStdString(gone));
        QVERIFY2(info.join('|').contains(line), qPrintable(info.join('|')));
    }

    // Who may open the device decides the advice; the link tests find it out as nobody.
    void permissionAdviceIsWhatCanHelp_data() {
        QTest::addColumn<int>("advice");
        QTest::addColumn<QString>("line");
        QTest::newRow("group may read and write")
            << static_cast<int>(AccessAdvice::JoinGroup)
            << QStringLiteral("COM1 (/dev/ttyUSB0) 无访问权限：需加入 dialout 组");
        QTest::newRow("only its owner may")
            << static_cast<int>(AccessAdvice::AskAdministrator)
            << QStringLiteral("COM1 (/dev/ttyUSB0) 无访问权限（root:dialout "
                              "0600）：需由管理员授予访问权限（udev 规则）");
    }
    void permissionAdviceIsWhatCanHelp() {
        QFETCH(int, advice);
        QFETCH(QString, line);
        PortDescription port;
        port.name = "COM1";
        port.path = "/dev/ttyUSB0";
        port.state = PortState::NoPermission;
        port.advice = static_cast<AccessAdvice>(advice);
        port.owner = "root";
        port.group = "dialout";
        port.mode = 0600;
        QCOMPARE(CConnectDlg::AccessText(port), line);
    }

    void dismissingTheDialogChangesNothing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("取消") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void dismissingTheDialogChangesNothing() {
        QFETCH(int, how);
        ZarqDevice& device = m_ports->Add(1);
        m_ports->Add(2);
        Connect();
        const QString connected = Status();
        const int fd = g_hPort.Fd();
        m_window->Edit(IDC_SEGMENT)->setText(QStringLiteral("5"));
        Connect([how](CConnectDlg& dialog) {
            if (how == 0)
                QTest::mouseClick(dialog.Button(IDC_PORT_CANCEL), Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(dialog.m_cbPort, Qt::Key_Escape);
            else
                dialog.close();
        });
        QCOMPARE(Status(), connected);
        QCOMPARE(g_hPort.Fd(), fd);
        QCOMPARE(m_window->Edit(IDC_SEGMENT)->text(), QStringLiteral("5"));
        QCOMPARE(device.Frames().size(), std::size_t(2)); // the probe and the address read
    }

    void enterInThePortListActsAsOk() {
        m_ports->Add(4);
        Connect([](CConnectDlg& dialog) { QTest::keyClick(dialog.m_cbPort, Qt::Key_Return); });
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM4 波特率:9600 地址:1"));
    }

    // The port box offers its list only: typing picks an entry by its first letters and
    // never makes a name of its own ("com1" once gave "端口错误" and eight failed opens).
    // Adapters plugged in and pulled while the dialog is open: the list follows, in its
    // order, and keeps the choice made while that is still offered; with none left "确定" is
    // off and the list says why, and the next adapter is chosen and can be accepted.
    void portListFollowsAdaptersWhileOpen() {
        m_ports->Add(1);
        m_ports->Add(3);
        const auto items = [](CConnectDlg& dialog) { return Items(dialog.m_cbPort); };
        const auto chosen = [](CConnectDlg& dialog) { return dialog.m_cbPort->currentText(); };
        const QString none = QStringLiteral("未找到串口：COM1-COM29 in %1 都不存在。USB 串口适配器插好了吗？")
                                 .arg(QString::fromStdString(m_ports->Dir().string()));
        constexpr int kTimeout = 10000;
        Connect([&](CConnectDlg& dialog) {
            dialog.m_cbPort->setCurrentIndex(dialog.m_cbPort->findText(QStringLiteral("COM3")));
            m_ports->Plug(10, "usb-FTDI_A50285BI");
            QTRY_COMPARE_WITH_TIMEOUT(items(dialog), (QStringList{"COM1", "COM10", "COM3"}),
                                      kTimeout);
            QCOMPARE(chosen(dialog), QStringLiteral("COM3"));
            m_ports->Unplug(1);
            QTRY_COMPARE_WITH_TIMEOUT(items(dialog), (QStringList{"COM10", "COM3"}), kTimeout);
            QCOMPARE(chosen(dialog), QStringLiteral("COM3"));
            // The choice pulled: the first left is chosen, and its device is shown.
            m_ports->Unplug(3);
            QTRY_COMPARE_WITH_TIMEOUT(items(dialog), QStringList{"COM10"}, kTimeout);
            QCOMPARE(chosen(dialog), QStringLiteral("COM10"));
            QVERIFY2(InfoLines(dialog).join('|').contains(QStringLiteral("COM10: ")),
                     qPrintable(InfoLines(dialog).join('|')));
            m_ports->Unplug(10);
            QTRY_COMPARE_WITH_TIMEOUT(items(dialog), QStringList(), kTimeout);
            QVERIFY(!dialog.Button(IDC_PORT_OK)->isEnabled());
            QVERIFY2(InfoLines(dialog).contains(none), qPrintable(InfoLines(dialog).join('|')));
            m_ports->Add(5);
            QTRY_COMPARE_WITH_TIMEOUT(items(dialog), QStringList{"COM5"}, kTimeout);
            QCOMPARE(chosen(dialog), QStringLiteral("COM5"));
            QVERIFY(dialog.Button(IDC_PORT_OK)->isEnabled());
            QVERIFY(!InfoLines(dialog).contains(none));
        });
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM5 波特率:9600 地址:1"));
    }

    void emptyPortListSaysWhy() {
        QStringList info;
        Connect([&](CConnectDlg& dialog) {
            info = InfoLines(dialog);
            dialog.reject();
        });
        const QString why =
            QStringLiteral("未找到串口：COM1-COM29 in %1 都不存在。USB 串口适配器插好了吗？")
                .arg(QString::fromStdString(m_ports->Dir().string()));
        QVERIFY2(info.contains(why), qPrintable(info.join('|')));
    }

    void portListTakesNoTypedName() {
        m_ports->Add(4);
        m_ports->Add(12);
        QString picked;
        Connect([&](CConnectDlg& dialog) {
            QVERIFY(!dialog.m_cbPort->isEditable());
            dialog.m_cbPort->setFocus();
            QTest::keyClicks(dialog.m_cbPort, QStringLiteral("com4"));
            picked = dialog.m_cbPort->currentText();
        });
        QCOMPARE(picked, QStringLiteral("COM4"));
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM4 波特率:9600 地址:1"));
    }

    // A network address is taken from its own box, on Enter too; a port chosen in the list
    // afterwards wins over the address remembered.
    void addressBoxTakesEnterAndTheListWins_data() {
        QTest::addColumn<int>("how"); // 0 Enter in the address box, 1 Down in the list, 2 a click
        QTest::newRow("Enter in the address box") << 0;
        QTest::newRow("arrow key in the list") << 1;
        QTest::newRow("click in the list") << 2;
    }
    void addressBoxTakesEnterAndTheListWins() {
        QFETCH(int, how);
        m_ports->Add(1);
        m_ports->Add(2);
        RememberPort(QStringLiteral("tcp://127.0.0.1:1"));
        const MessageRecorder messages;
        bool endedByEnter = false;
        Connect([&](CConnectDlg& dialog) {
            QCOMPARE(dialog.m_cbAddress->currentText(), QStringLiteral("tcp://127.0.0.1:1"));
            if (how == 0) {
                dialog.m_cbAddress->setFocus();
                QTest::keyClick(dialog.m_cbAddress->lineEdit(), Qt::Key_Return);
                endedByEnter = !dialog.isVisible();
                return;
            }
            if (how == 1) {
                dialog.m_cbPort->setFocus();
                QTest::keyClick(dialog.m_cbPort, Qt::Key_Down);
            } else {
                dialog.m_cbPort->showPopup();
                QAbstractItemView* list = dialog.m_cbPort->view();
                const QModelIndex first = list->model()->index(0, 0);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(first).center());
            }
            QCOMPARE(dialog.m_cbAddress->currentText(), QString());
        });
        if (how == 0) {
            QVERIFY(endedByEnter);
            QCOMPARE(Status(), QStringLiteral("端口错误"));
            QCOMPARE(messages.texts.size(), 1);
            QVERIFY(messages.texts.front().startsWith(QStringLiteral("无法连接 127.0.0.1:1")));
            return;
        }
        QCOMPARE(
            Status(),
            QStringLiteral("已连接 端口:%1 波特率:9600 地址:1").arg(how == 1 ? "COM2" : "COM1"));
    }

    // The status tells the truth: with the port closed it no longer reads "已连接".
    void closingThePortShowsNotConnected() {
        m_ports->Add(1);
        Connect();
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM1 波特率:9600 地址:1"));
        QTest::mouseClick(m_window->Button(IDC_CLOSE_PORT), Qt::LeftButton);
        QVERIFY(!g_hPort);
        QCOMPARE(Status(), QStringLiteral("未连接"));
        const MessageRecorder messages;
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(messages.texts, QStringList{QStringLiteral("请连接设备：先打开串口")});
    }

    void closingWithNoPortOpenChangesNothing() {
        m_ports->Add(1);
        Connect([this](CConnectDlg&) {
            // Gone while the dialog showed: "端口错误".
            std::filesystem::remove(m_ports->Dir() / "COM1");
        });
        QCOMPARE(Status(), QStringLiteral("端口错误"));
        QTest::mouseClick(m_window->Button(IDC_CLOSE_PORT), Qt::LeftButton);
        QCOMPARE(Status(), QStringLiteral("端口错误"));
    }

    // A device that hangs up at the first probe: the scan stops there instead of trying
    // the other rates on a dead line.
    void lineLostDuringTheScan() {
        ZarqOptions options;
        options.faults.hangUp = true;
        ZarqDevice& device = m_ports->Add(1, options);
        const MessageRecorder messages;
        Connect();
        QVERIFY(device.HungUp());
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("串口已断开：请检查连接线，然后重新打开串口")});
        QCOMPARE(Status(), QStringLiteral("未连接"));
        QVERIFY(!g_hPort);
        QCOMPARE(device.Frames().size(), std::size_t{1});
    }

    // Both settings dialogs, opened from the main window: the lost line is told instead of
    // "设置失败：没有收到有效应答，请检查接线后重试" or
    // "读取失败：没有收到有效应答，请检查接线后重试" (a write that left whole: that the unit
    // may have stored it), and the window behind shows "未连接" from then on.
    void lineLostInASettingsDialog_data() {
        QTest::addColumn<int>("opener");
        QTest::addColumn<int>("exchange");
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("told");
        const QString lost = "串口已断开：请检查连接线，然后重新打开串口";
        const QString maybeStored =
            "设置已发送，但设备应答前连接已断开：设备可能已保存。请重新连接后读取确认";
        QTest::newRow("统一设置, 设置")
            << IDC_UNIFIED_SET << IDC_UNIFIED_WRITE << IDC_UNIFIED_READ << maybeStored;
        QTest::newRow("统一设置, 读取")
            << IDC_UNIFIED_SET << IDC_UNIFIED_READ << IDC_UNIFIED_READ << lost;
        QTest::newRow("分路设置, 设置")
            << IDC_CHANNEL_SET << IDC_CHANNEL_WRITE << IDC_CHANNEL_READ << maybeStored;
        QTest::newRow("分路设置, 读取")
            << IDC_CHANNEL_SET << IDC_CHANNEL_READ << IDC_CHANNEL_READ << lost;
    }
    void lineLostInASettingsDialog() {
        QFETCH(int, opener);
        QFETCH(int, exchange);
        QFETCH(int, read);
        QFETCH(QString, told);
        ZarqDevice& device = m_ports->Add(1);
        Connect();
        const MessageRecorder messages;
        QString statusMeanwhile;
        bool portMeanwhile = true;
        // After the read the dialog opened with.
        const ModalDriver driver([&](QDialog& shown) {
            auto& dialog = static_cast<TemplateDialog&>(shown);
            device.SetFaults({.hangUp = true});
            dialog.Button(exchange)->click();
            statusMeanwhile = Status();
            portMeanwhile = static_cast<bool>(g_hPort);
            dialog.Button(read)->click();
            dialog.close();
        });
        QTest::mouseClick(m_window->Button(opener), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QVERIFY(device.HungUp());
        QCOMPARE(messages.texts, (QStringList{told, "请连接设备：先打开串口"}));
        QCOMPARE(statusMeanwhile, QStringLiteral("未连接"));
        QVERIFY(!portMeanwhile);
        QCOMPARE(Status(), QStringLiteral("未连接"));
    }

private:
    QString Status() const { return m_window->Text(IDC_STATUS)->text(); }
};

QTEST_MAIN(ConnectionTest)
#include "connection_test.moc"
