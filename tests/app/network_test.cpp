// The window on a serial device server: an address typed in the port dialog, ser2net on the
// loopback in front of the simulator.

#include "app/remembered.h"
#include "link/serial_port.h"
#include "protocol/config_block.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_131.h"
#include "tests/app/app_fixture.h"
#include "tests/support/loopback.h"
#include "tests/support/ser2net_server.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class NetworkTest : public WindowTest {
    Q_OBJECT
private slots:
    // The scan over RFC 2217, a command, a configuration read; the address is remembered
    // and offered again, first.
    void scansCommandsAndReadsOverRfc2217() {
        ZarqOptions options;
        options.rate = 19200;
        ZarqDevice device(options);
        QVERIFY(device.Start());
        Ser2NetServer server(device.SlavePath());
        QVERIFY2(server.Started(), server.Config().c_str());
        const QString name = QString::fromStdString(server.Rfc2217Name());
        Connect([&](CConnectDlg& dialog) {
            QVERIFY(!dialog.Button(IDC_PORT_OK)->isEnabled()); // no COM port, no address yet
            dialog.m_cbAddress->setEditText(name);
            QVERIFY(dialog.Button(IDC_PORT_OK)->isEnabled());
            SaveScreenshot(dialog, QStringLiteral("connect_dlg_network"));
        });
        // Longer than its field: the address gives up its middle, the rate and the unit's
        // address stay in view, and the tooltip has it all.
        const QString status = QStringLiteral("已连接 端口:%1 波特率:19200 地址:1").arg(name);
        QCOMPARE(m_window->Text(IDC_STATUS)->toolTip(), status);
        QVERIFY2(Status().endsWith(QStringLiteral(" 波特率:19200 地址:1")), qPrintable(Status()));
        QVERIFY2(Status().startsWith(QStringLiteral("已连接 端口:rfc2217://")),
                 qPrintable(Status()));
        QVERIFY(Status().contains(QChar(0x2026)));
        const QLabel* field = m_window->Text(IDC_STATUS);
        QVERIFY(field->fontMetrics().horizontalAdvance(Status()) <= field->width());
        SaveScreenshot(*m_window, QStringLiteral("main_window_network"));
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(m_window->m_strReply, QStringLiteral("F0 01 06 09 00 00 "));
        QCOMPARE(ReadInUnifiedSettings(), QStringList{QStringLiteral("读取完成")});
        QCOMPARE(RememberedAddresses(), QStringList{name});
        ClosePort();
        Connect([&](CConnectDlg& dialog) {
            QCOMPARE(dialog.m_cbAddress->currentText(), name);
            QCOMPARE(dialog.m_cbAddress->count(), 1);
            dialog.Button(IDC_PORT_CANCEL)->click();
        });
    }

    void rawTcpTellsTheRateIsTheServers() {
        ZarqDevice device;
        QVERIFY(device.Start());
        Ser2NetServer server(device.SlavePath());
        QVERIFY(server.Started());
        const QString name = QString::fromStdString(server.RawName());
        Connect([&](CConnectDlg& dialog) { dialog.m_cbAddress->setEditText(name); });
        QCOMPARE(m_window->m_strStatus,
                 QStringLiteral("已连接 端口:%1 波特率:由服务器设定 地址:1").arg(name));
        QCOMPARE(device.FrameCount(), std::size_t{2}); // the probe and the address read

        // Another rate written: done, and the server's rate must follow.
        const MessageRecorder messages;
        const ModalDriver settings([](QDialog& shown) {
            auto& dialog = static_cast<TemplateDialog&>(shown);
            dialog.Button(IDC_UNIFIED_READ)->click();
            QComboBox& baud = *dialog.Combo(IDC_UNIFIED_BAUD);
            baud.setCurrentIndex(baud.findText(QStringLiteral("19200 BPS")));
            dialog.Button(IDC_UNIFIED_WRITE)->click();
            shown.close();
        });
        QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
        QVERIFY(settings.Seen());
        QCOMPARE(messages.texts,
                 (QStringList{"读取完成", "设置成功：语音控制器断电重启后生效",
                              "波特率由网络服务器设定：请将服务器的波特率改为 19200，"
                              "否则设备重新上电后将无法连接"}));
        QCOMPARE(device.StoredConfig().bytes[kBaudCode], *BaudCodeFromRate(19200));
    }

    // Over a network, finding nothing and a command without a reply name the network as a
    // cause beside the wiring; a server that another client holds is told as a refused open.
    void theNetworkIsNamedAsACauseAndAHeldServerIsTold() {
        ZarqOptions options;
        options.rate = 19200; // the server's line stays at 9600
        ZarqDevice device(options);
        QVERIFY(device.Start());
        Ser2NetServer server(device.SlavePath());
        QVERIFY(server.Started());
        const QString name = QString::fromStdString(server.RawName());
        {
            const MessageRecorder messages;
            Connect([&](CConnectDlg& dialog) { dialog.m_cbAddress->setEditText(name); });
            QCOMPARE(messages.texts,
                     QStringList{QStringLiteral("在 %1 未找到设备：请检查接线和设备电源；"
                                                "经网络连接时，丢包或延迟也可能是原因")
                                     .arg(name)});
            QCOMPARE(m_window->m_strStatus,
                     QStringLiteral("未找到设备 端口:%1 波特率由服务器设定").arg(name));
        }
        ClosePort();

        ZarqDevice atServerRate;
        QVERIFY(atServerRate.Start());
        Ser2NetServer served(atServerRate.SlavePath());
        QVERIFY(served.Started());
        const QString servedName = QString::fromStdString(served.RawName());
        Connect([&](CConnectDlg& dialog) { dialog.m_cbAddress->setEditText(servedName); });
        FaultSwitches faults;
        faults.silent = true;
        atServerRate.SetFaults(faults);
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(m_window->m_strStatus, QStringLiteral("无应答：请检查接线、设备电源和网络"));
        ClosePort();

        // Another client holds the server's port.
        const UniqueFd other = KeptConnection(served.RawPort());
        QVERIFY(other);
        const MessageRecorder messages;
        Connect([&](CConnectDlg& dialog) { dialog.m_cbAddress->setEditText(servedName); });
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("无法连接 127.0.0.1:%1: held by another program (the "
                                            "server refused the connection)")
                                 .arg(served.RawPort())});
        QCOMPARE(Status(), QStringLiteral("端口错误"));
        QVERIFY(!g_hPort);
    }

    // The address used last is offered again, yet a port picked in the list afterwards is
    // the choice: the box is emptied and keeps the address in its list.
    void aPortPickedAfterTheAddressIsOpened() {
        m_ports->Add(1);
        m_ports->Add(2);
        const QString address = QStringLiteral("tcp://127.0.0.1:1");
        RememberAddress(address);
        RememberPort(address);
        QString offered;
        QString afterPick;
        QStringList kept;
        Connect([&](CConnectDlg& dialog) {
            offered = dialog.m_cbAddress->currentText();
            QTest::keyClick(dialog.m_cbPort, Qt::Key_Down); // COM2 picked, then COM1
            QTest::keyClick(dialog.m_cbPort, Qt::Key_Up);
            afterPick = dialog.m_cbAddress->currentText();
            kept = {dialog.m_cbAddress->itemText(0)};
        });
        QCOMPARE(offered, address);
        QCOMPARE(afterPick, QString());
        QCOMPARE(kept, QStringList{address});
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM1 波特率:9600 地址:1"));
    }

    // A bad address keeps the dialog open with the reason; one nobody answers is named
    // with why.
    void badAndUnreachableAddressesAreTold() {
        const MessageRecorder messages;
        bool stillOpen = false;
        Connect([&](CConnectDlg& dialog) {
            dialog.m_cbAddress->setEditText(QStringLiteral("tcp://::1:4001"));
            dialog.Button(IDC_PORT_OK)->click();
            stillOpen = dialog.isVisible();
            dialog.m_cbAddress->setEditText(QStringLiteral("tcp://127.0.0.1:1"));
        });
        QVERIFY(stillOpen);
        QCOMPARE(messages.texts.size(), 2);
        QCOMPARE(messages.texts[0], QStringLiteral("IPv6 地址须写在方括号内，如 [::1]"));
        QVERIFY2(messages.texts[1].startsWith(QStringLiteral("无法连接 127.0.0.1:1: ")),
                 qPrintable(messages.texts[1]));
        QCOMPARE(Status(), QStringLiteral("端口错误"));
        QVERIFY(!g_hPort);
    }

private:
    QString Status() const { return m_window->Text(IDC_STATUS)->text(); }
};

QTEST_MAIN(NetworkTest)
#include "network_test.moc"
