#pragma once
// Opening a device the way the serial link holds it. Internal to the link.

#include "unique_fd.h"

#include <string>

// Opens `path` read/write, non-blocking, without becoming its controlling terminal and
// closed on exec, and takes an exclusive flock: TIOCEXCL alone does not stop root, the
// lock does. With `exclusiveTty`, also TIOCEXCL against other programs that do not lock.
// The descriptor, or an empty one with errno set.
UniqueFd OpenExclusive(const std::string& path, bool exclusiveTty);

// Clears TIOCEXCL and closes: the mode would outlive us on a terminal that another process
// keeps open (a simulator on a pseudo-terminal does).
void CloseExclusive(UniqueFd& port);
