#include "exchange_length.h"

#include "link/network_name.h"
#include "link/port_observer.h"

bool OpenPortIsNetwork() {
    const std::optional<OpenedPort> port = CurrentOpenPort();
    return port && IsNetworkPortName(port->path);
}

bool CommandMayTakeLong(CommandProtocol protocol, const DeviceCommand& command) {
    return OpenPortIsNetwork() || (protocol == CommandProtocol::Plain && command.huntTries > 1);
}
