#pragma once
// Shared pieces of the widget tests: simulated devices behind COM names, driving modal
// dialogs, recording message boxes, screenshots.

#include "sim/zarq_device.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

// A folder of COM names for ORVANTIS_PORT_DIR; only the names linked here exist.
class SimulatedPorts {
public:
    SimulatedPorts();  // points ORVANTIS_PORT_DIR at a fresh folder
    ~SimulatedPorts(); // closes the tool's port, stops the devices, unsets the variable
    SimulatedPorts(const SimulatedPorts&) = delete;
    SimulatedPorts& operator=(const SimulatedPorts&) = delete;

    // Starts a device and links COMn to its port.
    ZarqDevice& Add(int n, ZarqOptions options = {});
    void Link(int n, const std::string& target);
    std::string PathOf(int n) const;

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<ZarqDevice>> m_devices;
};

// Runs `action` on the next modal dialog once it shows, inside its event loop. False
// from Seen() while it has not run.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QDialog&)> action);
    bool Seen() const { return *m_seen; }

private:
    std::shared_ptr<bool> m_seen = std::make_shared<bool>(false);
};

// Takes the texts of message boxes instead of showing them, while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    QStringList texts;
};

// Saves a picture of the widget into the build's screenshot folder.
void SaveScreenshot(QWidget& widget, const QString& name);

// The bytes as "F0 01 ..." with a blank after each, as the trace fields show them.
QString Hex(const std::vector<uint8_t>& bytes);
