/*
 * Sets up a serial line through the termios2 ioctls. ApplyLineSettings reads the present settings,
 * lets three helpers change only their own bits, writes the result and reads it back to see what
 * the driver made of it. Saving and restoring carry the same structure as plain bytes, so callers
 * need not know its type.
 */
#include "line_settings.h"

#include <asm/termbits.h>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>

namespace {

void SetRaw(struct termios2& tio) {
    // IXON/IXOFF would swallow 0x11 and 0x13, ICRNL would turn 0x0D into 0x0A.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                     IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // With both at 0 a read returns at once with what is there, even nothing; any waiting has to
    // be done outside the read.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}

void SetFormat8N1(struct termios2& tio) {
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    // CLOCAL ignores the modem's carrier line, and without CREAD nothing would be received.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
}

void SetRate(struct termios2& tio, int baud) {
    // CIBAUD cleared: the input rate follows the output rate.
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER makes the driver take the rate from the two speed fields as a number instead of from
    // a coded constant.
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
}

bool RateClose(speed_t actual, int wanted) {
    const long difference = std::labs(static_cast<long>(actual) - wanted);
    // The 2 % test in whole numbers: at 9600 a difference of 192 passes (192 * 50 = 9600) and 193
    // fails.
    return difference * 50 <= wanted;
}

} // namespace

bool ApplyLineSettings(int fd, int baud) {
    if (baud <= 0)
        return false;
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    SetRaw(tio);
    SetFormat8N1(tio);
    SetRate(tio, baud);
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return false;
    // The set call can succeed though the driver chose another rate, so only reading back tells. A
    // false result from here on leaves the new settings on the line.
    struct termios2 check {};
    if (ioctl(fd, TCGETS2, &check) != 0)
        return false;
    return RateClose(check.c_ospeed, baud);
}

int ReadLineSpeed(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return -1;
    return static_cast<int>(tio.c_ospeed);
}

std::vector<unsigned char> SaveLineSettings(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return {};
    std::vector<unsigned char> saved(sizeof tio);
    std::memcpy(saved.data(), &tio, sizeof tio);
    return saved;
}

void RestoreLineSettings(int fd, const std::vector<unsigned char>& saved) {
    struct termios2 tio {};
    // The empty result of a failed save ends here, leaving the line alone.
    if (saved.size() != sizeof tio)
        return;
    std::memcpy(&tio, saved.data(), sizeof tio);
    ioctl(fd, TCSETS2, &tio);
}
