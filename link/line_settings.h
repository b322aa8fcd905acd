#pragma once
// termios2 access, in a translation unit of its own: <asm/termbits.h> clashes with <termios.h>.

#include <vector>

// Sets `baud` bit/s (any rate, through BOTHER), 8-N-1 and raw binary transfer: no canonical
// input, echo, signals, CR/LF translation, stripping or software flow control; CLOCAL and
// CREAD on; VMIN = VTIME = 0. Hardware flow control and HUPCL stay as the driver has them.
// True when the driver took the settings and reports the rate back within 2 %.
bool ApplyLineSettings(int fd, int baud);

// The output rate that the terminal behind fd is set to, or -1. On a pseudo-terminal master
// this is the rate the slave side set.
int ReadLineSpeed(int fd);

// The whole terminal settings of fd as they are (empty when they cannot be read), and putting
// them back: a device is left as it was found.
std::vector<unsigned char> SaveLineSettings(int fd);
void RestoreLineSettings(int fd, const std::vector<unsigned char>& saved);
