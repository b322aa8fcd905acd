#pragma once
// Opening a device the way the serial link holds it. Internal to the link.

#include "unique_fd.h"

#include <string>

// Opens `path` read/write, non-blocking, without becoming its controlling terminal and
// closed on exec, and takes an exclusive flock: TIOCEXCL alone does not stop root, the
// lock does. With `exclusiveTty`, also TIOCEXCL against other programs that do not lock.
// Before it sets anything it refuses what is no serial port (CheckSerialDevice's errors,
// ENOTTY for what is no character device, such as a socket) and a port another program
// holds (EBUSY): with TIOCEXCL, which does not stop root, or by a UUCP lock file in
// /var/lock of a process that runs. The descriptor, or an empty one with errno set.
UniqueFd OpenExclusive(const std::string& path, bool exclusiveTty);

// Clears TIOCEXCL and closes: the mode would outlive us on a terminal that another process
// keeps open (a simulator on a pseudo-terminal does).
void CloseExclusive(UniqueFd& port);

// 0 when fd is a serial device the link may drive, else why not: ENOTTY for anything but a
// character device that answers the terminal calls, kNotASerialPort for a terminal of the
// system itself (the controlling terminal, whatever name it is opened by, /dev/tty,
// /dev/ptmx, /dev/console, the virtual consoles). Pseudo-terminal slaves are serial devices.
int CheckSerialDevice(int fd);
