// The program's own run of the main window, under the real application object: a port
// left open is closed when the run ends, so its exclusive mode does not outlive the tool.

#include "app/voice_ctl_app.h"
#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "link/unique_fd.h"
#include "res/dialog_102.h"
#include "res/dialog_131.h"
#include "tests/app/app_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/ioctl.h>

namespace {

// Runs `action` once on the program's main window as soon as its run shows it.
class WindowDriver {
public:
    explicit WindowDriver(std::function<void(CVoiceCtlDlg&)> action) : m_action(std::move(action)) {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { Poll(); });
        m_poll.start(5);
    }
    bool Seen() const { return m_seen; }

private:
    void Poll() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<CVoiceCtlDlg*>(widget);
            if (window && window->isVisible()) {
                m_poll.stop();
                m_seen = true;
                m_action(*window);
                return;
            }
        }
    }

    std::function<void(CVoiceCtlDlg&)> m_action;
    QTimer m_poll;
    bool m_seen = false;
};

// The terminal's exclusive mode as any descriptor on it sees it; -1 when it cannot tell.
int ExclusiveMode(int fd) {
    int exclusive = -1;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 ? exclusive : -1;
}

} // namespace

class ExitTest : public QObject {
    Q_OBJECT
private slots:
    void endingTheRunClosesTheOpenPort() {
        SimulatedPorts ports;
        ports.Add(1);
        // Opened before the tool takes the port, as another program holding the terminal.
        const UniqueFd witness(open(ports.PathOf(1).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
        QVERIFY(witness);

        QString status;
        int exclusiveWhileOpen = -1;
        const WindowDriver mainWindow([&](CVoiceCtlDlg& window) {
            const ModalDriver portDialog([](QDialog& dialog) {
                QTest::mouseClick(static_cast<CConnectDlg&>(dialog).Button(IDC_PORT_OK),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(window.Button(IDC_OPEN_PORT), Qt::LeftButton);
            status = window.Text(IDC_STATUS)->text();
            exclusiveWhileOpen = ExclusiveMode(witness.Fd());
            window.close();
        });
        QCOMPARE(static_cast<CVoiceCtlApp*>(QCoreApplication::instance())->InitInstance(), 0);
        QVERIFY(mainWindow.Seen());
        QCOMPARE(status, QStringLiteral("已连接 端口:COM1 波特率:9600 地址:1"));
        QCOMPARE(exclusiveWhileOpen, 1);

        QVERIFY(!g_hPort);
        QCOMPARE(ExclusiveMode(witness.Fd()), 0);
    }
};

int main(int argc, char** argv) {
    CVoiceCtlApp app(argc, argv);
    ExitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "exit_test.moc"
