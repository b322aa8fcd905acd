#pragma once
// zarqctl started as a child process, as a script would start it, against simulated devices
// behind COM names in a private ORVANTIS_PORT_DIR.

#include "protocol/bytes.h"
#include "sim/zarq_device.h"
#include "tests/support/child_process.h"
#include "tests/support/simulated_ports.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline void PrintTo(const ChildResult& result, std::ostream* os) {
    *os << "exit " << result.exitStatus << ", out \"" << result.out << "\", err \"" << result.err
        << "\"";
}

inline void PrintTo(const ReceivedFrame& frame, std::ostream* os) {
    for (const uint8_t byte : frame.bytes)
        *os << std::hex << std::setw(2) << std::setfill('0') << int{byte} << ' ';
    *os << "at " << std::dec << frame.lineSpeed;
}

// The device side: what a device was sent, once the frames came.
inline std::vector<ReceivedFrame> FramesOf(const ZarqDevice& device, std::size_t count) {
    device.WaitForFrames(count, std::chrono::seconds(5));
    return device.Frames();
}

// What goes first, on a line whose echo is not known, before a request whose reply may equal
// it: the request with its last byte changed, which no unit answers.
inline Bytes EchoTestFrame(Bytes request) {
    request.back() ^= 0xFF;
    return request;
}

// "name (pid)" of this test program, as zarqctl names the holder of a port the test locked.
inline std::string ThisProgram() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name + " (" + std::to_string(getpid()) + ")";
}

// The lines of a program's output.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// An error line: "zarqctl: ..." and nothing more.
inline bool IsOneErrorLine(const std::string& text) {
    return text.rfind("zarqctl: ", 0) == 0 && text.find('\n') == text.size() - 1;
}

class ZarqctlTest : public ::testing::Test {
protected:
    ChildResult Zarqctl(const std::vector<std::string>& args, const std::string& input = {}) {
        return RunChild(ZARQCTL_PATH, args, input);
    }

    SimulatedPorts m_ports;
};
