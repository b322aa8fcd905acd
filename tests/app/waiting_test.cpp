// The window while it waits for the device: over a network with a 300 ms round trip (ser2net
// in front of the simulator, behind a proxy that delays every byte) the window repaints and
// runs its timers, says that it waits, drops the operator's clicks and keys, puts off a
// close, and ends with the same result as a window that stood still.

#include "app/traffic_log_wnd.h"
#include "protocol/traffic_record.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_131.h"
#include "tests/app/app_fixture.h"
#include "tests/support/delay_proxy.h"
#include "tests/support/ser2net_server.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A round trip of twice the busy line's delay: its timer, late on a busy machine, still fires
// within the wait.
constexpr auto kOneWay = 150ms;
const QString kWaiting = QStringLiteral("正在等待设备…");

// A unit behind ser2net, reached over RFC 2217 through the delaying proxy.
struct SlowServer {
    explicit SlowServer(ZarqOptions options) : device(std::move(options)) {
        if (!device.Start())
            return;
        server = std::make_unique<Ser2NetServer>(device.SlavePath());
        if (!server->Started())
            return;
        proxy = std::make_unique<DelayProxy>(server->Rfc2217Port(), kOneWay);
        if (proxy->Port() != 0)
            name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(proxy->Port());
    }
    bool Ready() const { return !name.isEmpty(); }

    ZarqDevice device;
    std::unique_ptr<Ser2NetServer> server;
    std::unique_ptr<DelayProxy> proxy;
    QString name;
};

// Counts the paints of a busy line that show it saying that the window waits.
class BusyPaintCounter final : public QObject {
public:
    explicit BusyPaintCounter(QLabel* line) : m_line(line) { line->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint && m_line->text() == kWaiting;
        return false;
    }

private:
    QLabel* m_line;
};

// Looks every few milliseconds while a handler runs, for as long as `busyLine` says that the
// window waits: the ticks come only when the wait lets the event loop run. `atFirst` acts
// once, at the first tick of a wait.
class WaitWatch {
public:
    explicit WaitWatch(QLabel* busyLine, std::function<void()> atFirst = {})
        : m_line(busyLine), m_atFirst(std::move(atFirst)), m_paints(busyLine) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(5);
    }

    int busyTicks = 0;
    std::optional<Qt::CursorShape> cursor; // at the first busy tick
    int BusyPaints() const { return m_paints.paints; }

private:
    void Look() {
        if (m_line->text() != kWaiting)
            return;
        if (busyTicks++ > 0)
            return;
        const QCursor* shown = QGuiApplication::overrideCursor();
        cursor = shown != nullptr ? std::optional(shown->shape()) : std::nullopt;
        if (m_atFirst)
            m_atFirst();
    }

    QLabel* m_line;
    std::function<void()> m_atFirst;
    BusyPaintCounter m_paints;
    QTimer m_timer;
};

} // namespace

class WaitingTest : public WindowTest {
    Q_OBJECT
private slots:
    // The scan tries 9600, 4800 and 14400 before 19200, several seconds at this round trip;
    // the traffic log shows each step as it happens, and the operator's input does nothing.
    void theScanLetsTheWindowLive() {
        ZarqOptions options;
        options.rate = 19200;
        SlowServer unit(options);
        QVERIFY(unit.Ready());
        CTrafficLogWnd* log = m_window->TrafficLog();
        log->ShowLog();
        auto* logText = log->findChild<QPlainTextEdit*>();
        QSignalSpy pauses(m_window->Button(IDC_PAUSE), &QPushButton::clicked);
        const MessageRecorder messages;
        int logLinesWhileWaiting = 0;
        QString segmentWhileWaiting;
        const WaitWatch watch(Status(), [&] {
            QTest::mouseClick(m_window->Button(IDC_PAUSE), Qt::LeftButton);
            QTest::keyClicks(m_window->Edit(IDC_SEGMENT), QStringLiteral("12"));
            QTest::keyClick(m_window->Edit(IDC_SEGMENT), Qt::Key_Space, Qt::AltModifier);
            QWheelEvent wheel(QPointF(5, 5), m_window->m_cbProtocol->mapToGlobal(QPointF(5, 5)), {},
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(m_window->m_cbProtocol, &wheel);
            segmentWhileWaiting = m_window->Edit(IDC_SEGMENT)->text();
        });
        QTimer logWatch;
        QObject::connect(&logWatch, &QTimer::timeout, [&] {
            if (Status()->text() == kWaiting)
                logLinesWhileWaiting = std::max(logLinesWhileWaiting, logText->blockCount());
        });
        logWatch.start(20);
        const int protocol = m_window->m_cbProtocol->currentIndex();

        Connect([&](CConnectDlg& dialog) { dialog.m_cbAddress->setEditText(unit.name); });

        QVERIFY(watch.busyTicks > 0);
        QVERIFY(watch.BusyPaints() > 0);
        QCOMPARE(watch.cursor, std::optional(Qt::WaitCursor));
        QCOMPARE(pauses.count(), 0);
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(segmentWhileWaiting, QString());
        QCOMPARE(m_window->m_cbProtocol->currentIndex(), protocol);
        QVERIFY(!m_window->WindowMenu()->isVisible());
        // Lines came while it waited; the scan's four rates are logged in order.
        QVERIFY2(logLinesWhileWaiting > 1, qPrintable(QString::number(logLinesWhileWaiting)));
        QList<int> rates;
        for (const TrafficRecord& record : m_window->TrafficRecords().Records())
            if (record.kind == TrafficKind::Open)
                rates << record.rate;
        QCOMPARE(rates, (QList<int>{9600, 4800, 14400, 19200}));

        QCOMPARE(m_window->m_strStatus,
                 QStringLiteral("已连接 端口:%1 波特率:19200 地址:1").arg(unit.name));
        QCOMPARE(Status()->toolTip(), m_window->m_strStatus);
        QVERIFY(Status()->text().startsWith(QStringLiteral("已连接")));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(m_window->m_strSend, QString()); // no command went out
    }

    // "暂停" takes two round trips and more; a click on another command and a key typed
    // into the segment field are dropped, a press by code (as an assistive tool makes) sends
    // nothing, and the reply is the one to the request.
    void aCommandLetsTheWindowLive() {
        SlowServer unit({});
        QVERIFY(unit.Ready());
        ConnectTo(unit);
        const std::size_t frames = unit.device.FrameCount();
        QSignalSpy stops(m_window->Button(IDC_STOP), &QPushButton::clicked);
        const MessageRecorder messages;
        const WaitWatch watch(Status(), [&] {
            QTest::mouseClick(m_window->Button(IDC_STOP), Qt::LeftButton);
            QTest::keyClick(m_window->Edit(IDC_SEGMENT), Qt::Key_5);
            m_window->Button(IDC_NEXT)->click();
        });

        m_window->Button(IDC_PAUSE)->click();

        QVERIFY(watch.busyTicks > 0);
        QCOMPARE(watch.cursor, std::optional(Qt::WaitCursor));
        QCOMPARE(stops.count(), 0);
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(m_window->Edit(IDC_SEGMENT)->text(), QString());
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->m_strSend, QStringLiteral("F0 01 05 09 FF "));
        QCOMPARE(m_window->m_strReply, QStringLiteral("F0 01 06 09 00 00 "));
        QVERIFY(Status()->text().startsWith(QStringLiteral("已连接")));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(unit.device.WaitForFrames(frames + 1, 2s));
        QVERIFY(!unit.device.WaitForFrames(frames + 2, 300ms));

        // The close waits for the server's acknowledgement of its purge.
        m_window->Button(IDC_CLOSE_PORT)->click();
        QCOMPARE(m_window->m_strStatus, QStringLiteral("未连接"));
        QCOMPARE(m_window->TrafficRecords().Records().back().kind, TrafficKind::Close);
    }

    // A close asked for while the window waits comes once the exchange has ended: its
    // result is shown and logged whole, and the line is fit for the next exchange.
    void aCloseWaitsForTheExchange() {
        SlowServer unit({});
        QVERIFY(unit.Ready());
        ConnectTo(unit);
        bool visibleAfterClose = false;
        const WaitWatch watch(Status(), [&] {
            // As the window manager's close box asks, through the window system.
            m_window->windowHandle()->close();
            visibleAfterClose = m_window->isVisible();
        });

        m_window->Button(IDC_PAUSE)->click();

        QVERIFY(watch.busyTicks > 0);
        QVERIFY(visibleAfterClose);
        QCOMPARE(m_window->m_strReply, QStringLiteral("F0 01 06 09 00 00 "));
        QTRY_VERIFY(!m_window->isVisible());
        const TrafficRecord& last = m_window->TrafficRecords().Records().back();
        QCOMPARE(last.kind, TrafficKind::Rx);
        QCOMPARE(Hex(last.bytes), QStringLiteral("F0 01 06 09 00 00 "));

        m_window->show();
        m_window->Button(IDC_NEXT)->click();
        QCOMPARE(m_window->m_strReply, QStringLiteral("F0 01 06 07 00 FE "));
    }

    // The settings dialog reads as it opens, before it shows: the main window says that it
    // waits. "读取" in the dialog: the dialog's note says so, and "设置" does nothing.
    void theSettingsDialogWaitsToo() {
        SlowServer unit({});
        QVERIFY(unit.Ready());
        ConnectTo(unit);
        const WaitWatch opening(Status());
        const MessageRecorder messages;
        int dialogTicks = 0;
        int dialogPaints = 0;
        QString noteAfter;
        const ModalDriver settings([&](QDialog& shown) {
            auto& dialog = static_cast<TemplateDialog&>(shown);
            auto* note = dialog.findChild<QLabel*>(QStringLiteral("unitNote"));
            const WaitWatch reading(note, [&] {
                QTest::mouseClick(dialog.Button(IDC_UNIFIED_WRITE), Qt::LeftButton);
                dialog.Button(IDC_UNIFIED_WRITE)->click();
            });
            dialog.Button(IDC_UNIFIED_READ)->click();
            dialogTicks = reading.busyTicks;
            dialogPaints = reading.BusyPaints();
            noteAfter = note->text();
            shown.close();
        });

        QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);

        QVERIFY(settings.Seen());
        QVERIFY(opening.busyTicks > 0);
        QVERIFY(dialogTicks > 0);
        QVERIFY(dialogPaints > 0);
        QCOMPARE(noteAfter, QStringLiteral("显示的是从设备读取的配置。"));
        QCOMPARE(messages.texts, QStringList{QStringLiteral("读取完成")});
        QCOMPARE(messages.questions, QStringList()); // "设置" asks first when it runs
    }

    // A local port's command stands still as it always did: it ends before any timer can
    // fire. A plain "放音" that gets no reply hunts for ten reply windows, about a second,
    // and the window lives meanwhile.
    void aLocalPortWaitsOnlyForALongHunt() {
        ZarqDevice& device = m_ports->Add(1);
        Connect();
        QVERIFY(Status()->text().startsWith(QStringLiteral("已连接")));
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(0);
        m_window->Button(IDC_PAUSE)->click();
        QCOMPARE(ticks, 0);
        QCOMPARE(m_window->m_strReply, QStringLiteral("F0 01 06 09 00 00 "));

        FaultSwitches silent;
        silent.silent = true;
        device.SetFaults(silent);
        const WaitWatch watch(Status());
        m_window->Edit(IDC_SEGMENT)->setText(QStringLiteral("3"));
        m_window->Button(IDC_PLAY)->click();
        QVERIFY(watch.busyTicks > 0);
        QCOMPARE(m_window->m_strSend, QStringLiteral("F0 01 06 04 03 FE "));
        QCOMPARE(m_window->m_strReply, QString());
    }

private:
    QLabel* Status() const { return m_window->Text(IDC_STATUS); }

    void ConnectTo(const SlowServer& unit) {
        Connect([&](CConnectDlg& dialog) { dialog.m_cbAddress->setEditText(unit.name); });
        QVERIFY(m_window->m_strStatus.startsWith(QStringLiteral("已连接")));
    }
};

QTEST_MAIN(WaitingTest)
#include "waiting_test.moc"
