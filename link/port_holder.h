#pragma once
// Which program holds a device open, for telling the user who keeps a port busy.

#include <optional>
#include <string>
#include <sys/types.h>

struct PortHolder {
    std::string name; // the program's name, as the system shows it ("cutecom")
    pid_t pid = 0;
};

// A process other than this one that has `path` (or the device a link there leads to) open;
// nothing when none can be seen (another user's processes are hidden from a non-root user),
// or on a system that does not show it.
std::optional<PortHolder> FindPortHolder(const std::string& path);
