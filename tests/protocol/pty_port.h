#pragma once
// The port opened on the slave side of a fresh pseudo-terminal; the test plays the device on
// the master side.

#include "protocol/bytes.h"
#include "sim/pseudo_terminal.h"
#include "tests/support/fd_io.h"

#include <gtest/gtest.h>

class PtyPort : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Bytes the device side sends; they wait in the port's input queue.
    void Answer(const Bytes& bytes);
    // What the tool wrote, up to `count` bytes.
    Bytes Received(std::size_t count) { return ReadUpTo(m_pty.MasterFd(), count); }

    PseudoTerminal m_pty;
};
