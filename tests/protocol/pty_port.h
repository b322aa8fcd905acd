#pragma once
// The port opened on the slave side of a fresh pseudo-terminal; the test plays the device on
// the master side.

#include "protocol/bytes.h"
#include "sim/pseudo_terminal.h"
#include "tests/support/fd_io.h"

#include <gtest/gtest.h>
#include <thread>

class PtyPort : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Bytes the device side sends; they wait in the port's input queue.
    void Answer(const Bytes& bytes);
    // Like Answer, and returns once they have reached the port's input queue.
    void AnswerQueued(const Bytes& bytes);
    // What the tool wrote, up to `count` bytes.
    Bytes Received(std::size_t count) { return ReadUpTo(m_pty.MasterFd(), count); }

    // A device that sends `reply` once a request of `requestSize` bytes came; Request() then
    // gives what it received.
    void AnswerRequest(std::size_t requestSize, Bytes reply);
    Bytes Request();

    PseudoTerminal m_pty;

private:
    std::thread m_device;
    Bytes m_request;
};
