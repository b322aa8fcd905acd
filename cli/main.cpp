// zarqctl: the ZARQ voice controller from the command line, for scripts and for many units.

#include "cli/commands.h"
#include "cli/config_commands.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "link/serial_port.h"

namespace {

int Run(const Invocation& invocation) {
    if (invocation.action == Action::Ports)
        return ListPorts(invocation.json);
    int exitStatus = kExitDone;
    // A configuration that would be refused is refused before any port is touched.
    std::optional<ConfigBlock> block;
    if (invocation.action == Action::ConfigWrite) {
        block = LoadConfigFile(invocation.configFile, exitStatus);
        if (!block)
            return exitStatus;
    }
    const std::optional<ChosenPort> port = ChoosePort(invocation.port, exitStatus);
    if (!port)
        return exitStatus;
    if (invocation.action == Action::Scan)
        return RunScan(invocation, *port);
    const std::optional<int> rate = ConnectPort(*port, invocation.rate, exitStatus);
    if (!rate)
        return exitStatus;
    switch (invocation.action) {
    case Action::DeviceCommand:
        return RunDeviceCommand(invocation, *port, *rate);
    case Action::ConfigRead:
        return RunConfigRead();
    case Action::ConfigWrite:
        return RunConfigWrite(*port, *rate, *block, invocation.verify, invocation.json);
    case Action::Ports:
    case Action::Scan:
        break;
    }
    return kExitDone;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine line = ParseCommandLine(argc, argv);
    if (!line.invocation)
        return line.exitStatus;
    const int status = Run(*line.invocation);
    // Clears the exclusive mode, which would outlive us on a terminal another process holds.
    ClosePort();
    return status;
}
