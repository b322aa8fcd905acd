/*
 * Keeps a folder of COMn symlinks, named by ORVANTIS_PORT_DIR, that lead to simulated devices. Add
 * links a name straight to a device's terminal, while Plug goes through a second link per adapter.
 * Devices stay owned until destruction, so returned references hold until then.
 */
#include "tests/support/simulated_ports.h"

#include "link/serial_port.h"

#include <cstdlib>

SimulatedPorts::SimulatedPorts() {
    setenv("ORVANTIS_PORT_DIR", Dir().c_str(), 1);
}

SimulatedPorts::~SimulatedPorts() {
    ClosePort();
    m_devices.clear();
    unsetenv("ORVANTIS_PORT_DIR");
}

ZarqDevice& SimulatedPorts::Add(int n, ZarqOptions options) {
    auto& device = *m_devices.emplace_back(std::make_unique<ZarqDevice>(std::move(options)));
    if (device.Start())
        Link(n, device.SlavePath());
    return device;
}

// Throws when COMn already exists, so Unplug(n) must come before a second Add or Plug of n.
void SimulatedPorts::Link(int n, const std::string& target) {
    std::filesystem::create_symlink(target, PathOf(n));
}

ZarqDevice& SimulatedPorts::Plug(int n, const std::string& adapter, ZarqOptions options) {
    auto& device = *m_devices.emplace_back(std::make_unique<ZarqDevice>(std::move(options)));
    if (device.Start()) {
        // A replugged adapter's old link must go first, since create_symlink does not replace one.
        std::filesystem::remove(AdapterPath(adapter));
        std::filesystem::create_symlink(device.SlavePath(), AdapterPath(adapter));
        Link(n, AdapterPath(adapter));
    }
    return device;
}

void SimulatedPorts::Unplug(int n) {
    std::filesystem::remove(PathOf(n));
}

std::string SimulatedPorts::AdapterPath(const std::string& adapter) const {
    return (m_adapters.Path() / adapter).string();
}

std::string SimulatedPorts::PathOf(int n) const {
    return (Dir() / ("COM" + std::to_string(n))).string();
}
