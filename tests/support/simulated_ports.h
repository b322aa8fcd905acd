#pragma once
// A folder of COM names for ORVANTIS_PORT_DIR, each linked to a simulated device: only the
// names linked here exist. Plug and Unplug make a name come and go as a USB adapter does.

#include "sim/zarq_device.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SimulatedPorts {
public:
    SimulatedPorts();  // points ORVANTIS_PORT_DIR at a fresh folder
    ~SimulatedPorts(); // closes the tool's port, stops the devices, removes the folder
    SimulatedPorts(const SimulatedPorts&) = delete;
    SimulatedPorts& operator=(const SimulatedPorts&) = delete;

    // Starts a device and links COMn to its port.
    ZarqDevice& Add(int n, ZarqOptions options = {});
    void Link(int n, const std::string& target);
    // A USB adapter plugged in: starts a device, points the stable name of `adapter` (as
    // /dev/serial/by-id has one per adapter) at its port, and links COMn to that name, which
    // is then the port's identity.
    ZarqDevice& Plug(int n, const std::string& adapter, ZarqOptions options = {});
    // The adapter at COMn pulled: its name goes (the device, if any, goes on running).
    void Unplug(int n);
    std::string AdapterPath(const std::string& adapter) const;
    std::string PathOf(int n) const;
    const std::filesystem::path& Dir() const { return m_dir.Path(); }

private:
    ScratchDir m_dir{"ports"};
    ScratchDir m_adapters{"by-id"};
    std::vector<std::unique_ptr<ZarqDevice>> m_devices;
};
