#include "pseudo_terminal.h"

#include "link/line_settings.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

PseudoTerminal::PseudoTerminal() {
    UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!master || grantpt(master.Fd()) != 0 || unlockpt(master.Fd()) != 0)
        return;
    const char* name = ptsname(master.Fd());
    if (name == nullptr)
        return;
    UniqueFd slave(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!slave)
        return;
    // Raw at once: a default line discipline would echo the tool's requests back to it.
    termios tio{};
    if (tcgetattr(slave.Fd(), &tio) != 0)
        return;
    cfmakeraw(&tio);
    if (tcsetattr(slave.Fd(), TCSANOW, &tio) != 0)
        return;
    m_slavePath = name;
    m_slaveKeeper = std::move(slave);
    m_master = std::move(master);
}

bool PseudoTerminal::EnterPacketMode() const {
    int on = 1;
    return ioctl(m_master.Fd(), TIOCPKT, &on) == 0;
}

int PseudoTerminal::LineSpeed() const {
    return ReadLineSpeed(m_master.Fd());
}

int PseudoTerminal::SlaveInputQueued() const {
    int queued = 0;
    return ioctl(m_slaveKeeper.Fd(), FIONREAD, &queued) == 0 ? queued : -1;
}

void PseudoTerminal::ClearStaleExclusive() const {
    const int keeper = m_slaveKeeper.Fd();
    int exclusive = 0;
    // Only a set mode is worth the lock: taking it could make a tool's open fail.
    if (keeper < 0 || ioctl(keeper, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return;
    if (flock(keeper, LOCK_EX | LOCK_NB) != 0)
        return; // held: the tool still has the port
    ioctl(keeper, TIOCNXCL);
    flock(keeper, LOCK_UN);
}
