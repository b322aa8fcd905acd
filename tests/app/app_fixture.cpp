#include "tests/app/app_fixture.h"

#include "link/serial_port.h"
#include "ui/message_box.h"

#include <QDir>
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
