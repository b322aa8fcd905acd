#include "tests/app/app_fixture.h"

#include "link/serial_port.h"
#include "res/dialog_102.h"
#include "res/dialog_131.h"
#include "ui/message_box.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <filesystem>

SimulatedPorts::SimulatedPorts() {
    qputenv("ORVANTIS_PORT_DIR", m_dir.path().toLocal8Bit());
}

SimulatedPorts::~SimulatedPorts() {
    ClosePort();
    m_devices.clear();
    qunsetenv("ORVANTIS_PORT_DIR");
}

ZarqDevice& SimulatedPorts::Add(int n, ZarqOptions options) {
    auto& device = *m_devices.emplace_back(std::make_unique<ZarqDevice>(std::move(options)));
    if (device.Start())
        Link(n, device.SlavePath());
    return device;
}

void SimulatedPorts::Link(int n, const std::string& target) {
    std::filesystem::create_symlink(target, PathOf(n));
}

std::string SimulatedPorts::PathOf(int n) const {
    return QDir(m_dir.path()).filePath(QStringLiteral("COM%1").arg(n)).toStdString();
}

void WindowTest::init() {
    m_ports = std::make_unique<SimulatedPorts>();
    m_window = std::make_unique<CVoiceCtlDlg>();
    m_window->show();
}

void WindowTest::cleanup() {
    m_window.reset();
    m_ports.reset();
}

void WindowTest::Connect(const std::function<void(CConnectDlg&)>& inDialog) {
    const ModalDriver driver([&](QDialog& shown) {
        auto& dialog = static_cast<CConnectDlg&>(shown);
        if (inDialog)
            inDialog(dialog);
        if (dialog.isVisible())
            QTest::mouseClick(dialog.Button(IDC_PORT_OK), Qt::LeftButton);
    });
    QTest::mouseClick(m_window->Button(IDC_OPEN_PORT), Qt::LeftButton);
    QVERIFY(driver.Seen());
}

MessageRecorder::MessageRecorder() {
    SetMessageSink([this](const QString& text) { texts << text; });
}

MessageRecorder::~MessageRecorder() {
    SetMessageSink({});
}

void SaveScreenshot(QWidget& widget, const QString& name) {
    const QDir dir(QStringLiteral(ORVANTIS_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    widget.grab().save(dir.filePath(name + QStringLiteral(".png")));
}

QString Hex(const std::vector<uint8_t>& bytes) {
    QString text;
    for (const uint8_t byte : bytes)
        text += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
