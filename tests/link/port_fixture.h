/*
 * Gives each test a fresh pseudo-terminal and a directory that links COM3 to it, so the link code
 * opens a real terminal without hardware. The test plays the device through the master side, while
 * the link opens the slave by its COM name. TearDown() closes the port and removes the variable,
 * so neither reaches the next test.
 */
#pragma once
// A pseudo-terminal whose slave is published as COM3 in a private ORVANTIS_PORT_DIR.

#include "link/serial_port.h"
#include "sim/pseudo_terminal.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

class PortFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.IsOpen());
        ASSERT_FALSE(m_dir.empty());
        std::filesystem::create_symlink(m_pty.SlavePath(), m_dir / "COM3");
        setenv("ORVANTIS_PORT_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        ClosePort();
        unsetenv("ORVANTIS_PORT_DIR");
    }

    // Writes bytes on the device side.
    void DeviceSends(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(write(m_pty.MasterFd(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    PseudoTerminal m_pty;
    ScratchDir m_scratch{"link"};
    // Initialised from m_scratch, so it must stay declared after it.
    const std::filesystem::path m_dir = m_scratch.Path();
};
