// After a lost line the window tells when the same adapter is plugged in again, and connects
// to it at one click, never by itself. Adapters come and go as COM names linked into and
// removed from ORVANTIS_PORT_DIR, each through a stable name of its own (as udev's
// /dev/serial/by-id gives one to each USB adapter).

#include "app/port_watch_notifier.h"
#include "link/serial_port.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "tests/app/app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString kLost = QStringLiteral("串口已断开：请检查连接线，然后重新打开串口");
constexpr int kWatchTimeout = 10000; // ms: a notice of the folder, on a busy machine

} // namespace

class AdapterBackTest : public WindowTest {
    Q_OBJECT
private slots:
    // The adapter back under its name, or under another one; the click scans it.
    void adapterBackIsOfferedAndConnectedAtOneClick_data() {
        QTest::addColumn<int>("backAt");
        QTest::addColumn<QString>("notice");
        QTest::newRow("same name") << 3 << QStringLiteral("COM3 已重新接入");
        QTest::newRow("other name") << 5 << QStringLiteral("COM5 已重新接入（原 COM3）");
    }
    void adapterBackIsOfferedAndConnectedAtOneClick() {
        QFETCH(int, backAt);
        QFETCH(QString, notice);
        LoseLineOn3();
        QVERIFY(!Reconnect()->isVisible());
        m_ports->Unplug(3);

        // Another adapter first, on the old name: nothing is offered for it.
        const int other = 3 == backAt ? 7 : 3;
        m_ports->Plug(other, "usb-other");
        AwaitListing({QStringLiteral("COM%1").arg(other)});
        QVERIFY(!Reconnect()->isVisible());
        QCOMPARE(Status(), QStringLiteral("未连接"));
        ZarqOptions options;
        options.rate = 19200;
        ZarqDevice& back = m_ports->Plug(backAt, "usb-FTDI_A50285BI", options);
        QTRY_VERIFY_WITH_TIMEOUT(Reconnect()->isVisible(), kWatchTimeout);
        QCOMPARE(Status(), notice);
        // The whole notice is in view beside the button, which covers nothing of it.
        QCOMPARE(m_window->Text(IDC_STATUS)->toolTip(), QString());
        QVERIFY(m_window->Text(IDC_STATUS)->geometry().right() < Reconnect()->geometry().left());
        SaveScreenshot(*m_window, QStringLiteral("102 adapter back"));
        // Told, not done: the port stays closed and the unit has heard nothing.
        QTest::qWait(200);
        QVERIFY(!g_hPort);
        QCOMPARE(back.FrameCount(), std::size_t{0});

        QTest::mouseClick(Reconnect(), Qt::LeftButton);
        QVERIFY(g_hPort);
        QCOMPARE(Status(), QStringLiteral("已连接 端口:COM%1 波特率:19200 地址:1").arg(backAt));
        QVERIFY(!Reconnect()->isVisible());
        QCOMPARE(m_window->Text(IDC_STATUS)->geometry().width(), m_statusWidth);
    }

    // Pulled again before the click: the offer goes, and comes back with the adapter.
    void offerGoesWithTheAdapter() {
        LoseLineOn3();
        m_ports->Unplug(3);
        m_ports->Plug(3, "usb-FTDI_A50285BI");
        QTRY_VERIFY_WITH_TIMEOUT(Reconnect()->isVisible(), kWatchTimeout);
        m_ports->Unplug(3);
        QTRY_VERIFY_WITH_TIMEOUT(!Reconnect()->isVisible(), kWatchTimeout);
        QCOMPARE(Status(), QStringLiteral("未连接"));
        QCOMPARE(m_window->Text(IDC_STATUS)->geometry().width(), m_statusWidth);
        m_ports->Plug(4, "usb-FTDI_A50285BI");
        QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("COM4 已重新接入（原 COM3）"),
                                  kWatchTimeout);
    }

    // Plugged in again before the loss showed (no command in between): offered at once.
    void adapterBackBeforeTheLossShowsIsOfferedAtOnce() {
        ZarqDevice& first = ConnectOn3();
        m_ports->Unplug(3);
        m_ports->Plug(3, "usb-FTDI_A50285BI");
        QTest::qWait(200); // the window sees the name come back while it holds the port
        first.SetFaults({.hangUp = true});
        const MessageRecorder messages;
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(messages.texts, QStringList{kLost});
        QVERIFY(Reconnect()->isVisible());
        QCOMPARE(Status(), QStringLiteral("COM3 已重新接入"));
    }

    // Pulled while the window waits: the loss is told when the name goes, not at the next
    // command. A name that goes while its line stays (a link removed) changes nothing.
    void pulledAdapterIsToldAtOnce() {
        ZarqDevice& first = ConnectOn3();
        const MessageRecorder messages;
        m_ports->Unplug(3);
        AwaitListing({});
        QVERIFY(g_hPort);
        QVERIFY(messages.texts.isEmpty());
        m_ports->Link(3, m_ports->AdapterPath("usb-FTDI_A50285BI"));
        AwaitListing({QStringLiteral("COM3")});
        first.Stop(); // the line hangs up with the name gone
        m_ports->Unplug(3);
        QTRY_COMPARE_WITH_TIMEOUT(messages.texts, QStringList{kLost}, kWatchTimeout);
        QVERIFY(!g_hPort);
        QCOMPARE(Status(), QStringLiteral("未连接"));
        m_ports->Plug(3, "usb-FTDI_A50285BI");
        QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("COM3 已重新接入"), kWatchTimeout);
    }

    // A line lost under a settings dialog waits for its adapter too.
    void lostInASettingsDialog() {
        ZarqDevice& first = ConnectOn3();
        const MessageRecorder messages;
        const ModalDriver driver([&](QDialog& shown) {
            first.SetFaults({.hangUp = true});
            static_cast<TemplateDialog&>(shown).Button(IDC_UNIFIED_READ)->click();
            shown.close();
        });
        QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
        QVERIFY(driver.Seen());
        QCOMPARE(messages.texts, QStringList{kLost});
        m_ports->Unplug(3);
        m_ports->Plug(3, "usb-FTDI_A50285BI");
        QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("COM3 已重新接入"), kWatchTimeout);
    }

    // A port closed on purpose is no lost line: its adapter coming back is not told.
    void closedPortIsNotOffered() {
        ConnectOn3();
        QTest::mouseClick(m_window->Button(IDC_CLOSE_PORT), Qt::LeftButton);
        m_ports->Unplug(3);
        AwaitListing({});
        m_ports->Plug(3, "usb-FTDI_A50285BI");
        AwaitListing({QStringLiteral("COM3")});
        QVERIFY(!Reconnect()->isVisible());
        QCOMPARE(Status(), QStringLiteral("未连接"));
    }

private:
    ZarqDevice& ConnectOn3() {
        m_statusWidth = m_window->Text(IDC_STATUS)->geometry().width();
        ZarqDevice& device = m_ports->Plug(3, "usb-FTDI_A50285BI");
        Connect();
        [&] { QVERIFY(g_hPort); }();
        return device;
    }
    // Connected to COM3, whose adapter is then pulled under a command.
    void LoseLineOn3() {
        ZarqDevice& device = ConnectOn3();
        device.SetFaults({.hangUp = true});
        const MessageRecorder messages;
        QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
        QCOMPARE(messages.texts, QStringList{kLost});
        QCOMPARE(Status(), QStringLiteral("未连接"));
    }
    // Waits until the window's watcher lists just the names `names`: what it made of them
    // has been done by then.
    void AwaitListing(const QStringList& names) {
        const auto* watch = m_window->findChild<PortWatchNotifier*>();
        QVERIFY(watch != nullptr);
        const auto listed = [watch] {
            QStringList now;
            for (const PresentPort& port : watch->Ports())
                now << QString::fromStdString(port.name);
            return now;
        };
        QTRY_COMPARE_WITH_TIMEOUT(listed(), names, kWatchTimeout);
    }
    QPushButton* Reconnect() const { return m_window->m_btnReconnect; }
    QString Status() const { return m_window->Text(IDC_STATUS)->text(); }

    int m_statusWidth = 0;
};

QTEST_MAIN(AdapterBackTest)
#include "adapter_back_test.moc"
