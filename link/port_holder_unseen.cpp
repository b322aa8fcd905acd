// Where the system does not show which process has a device open.

#include "port_holder.h"

std::optional<PortHolder> FindPortHolder(const std::string&) {
    return std::nullopt;
}
