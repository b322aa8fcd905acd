#pragma once
// A pseudo-terminal pair: the master side plays the device, the slave path is the port that
// the tool opens.

#include "link/unique_fd.h"

#include <string>

class PseudoTerminal {
public:
    // Opens a new pair; IsOpen() tells whether that worked.
    PseudoTerminal();

    bool IsOpen() const { return static_cast<bool>(m_master); }
    int MasterFd() const { return m_master.Fd(); }
    const std::string& SlavePath() const { return m_slavePath; }

    // From here on each read() of the master gives a leading status byte: TIOCPKT_DATA
    // (0) before data, else flags alone, such as TIOCPKT_FLUSHREAD when the slave side
    // flushed its input. False when the mode could not be set.
    bool EnterPacketMode() const;

    // The rate the slave side is set to, in bit/s, or -1.
    int LineSpeed() const;

    // A tool that ends with the port open leaves TIOCEXCL set, and the kept slave keeps the
    // terminal alive, so no non-root tool could open it again. Clears the mode when nobody
    // holds the port's lock. For an idle loop; cheap when the mode is not set.
    void ClearStaleExclusive() const;

    // Bytes written to the master that the tool has not read yet, or -1.
    int SlaveInputQueued() const;

    // Closes the master: the slave side sees a hang-up.
    void CloseMaster() { m_master.Reset(); }

private:
    UniqueFd m_master;
    // Kept open so the master does not report EIO while no one has the port open, and so
    // the raw settings made here stay in force between opens.
    UniqueFd m_slaveKeeper;
    std::string m_slavePath;
};
