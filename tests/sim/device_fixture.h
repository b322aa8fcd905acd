#pragma once
// A simulated device on a fresh pseudo-terminal, and the tool's side through the link.

#include "link/serial_port.h"
#include "protocol/bytes.h"
#include "protocol/device_scan.h"
#include "protocol/modbus_rtu.h"
#include "protocol/plain_frame.h"
#include "sim/zarq_device.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <iomanip>
#include <memory>
#include <thread>

inline constexpr std::array<int, 7> kScanOrder{9600, 4800, 14400, 19200, 38400, 57600, 115200};
inline constexpr auto kWaitLimit = std::chrono::seconds(5);

// Polls a condition that no wait of the device covers, up to kWaitLimit.
template <class Condition> bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The short reply the device gives to a playback command.
inline Bytes ShortReply(uint8_t address, uint8_t command) {
    return BuildPlainFrame(address, command, std::array<uint8_t, 1>{0x00});
}

// Readable failure messages and test names.
inline void PrintTo(const ConfigBlock& block, std::ostream* os) {
    for (const uint8_t byte : block.bytes)
        *os << std::hex << std::setw(2) << std::setfill('0') << int{byte} << ' ';
}
inline void PrintTo(const ReceivedFrame& frame, std::ostream* os) {
    *os << ::testing::PrintToString(frame.bytes) << " at " << std::dec << frame.lineSpeed;
}

// The tool's side of an exchange, on the open port.

inline void Send(const Bytes& frame) {
    ASSERT_EQ(WritePort(frame.data(), static_cast<int>(frame.size())),
              static_cast<int>(frame.size()));
}

// The connection procedure's probe on the open port.
inline bool Probe() {
    return ProbeDevice() == 1;
}

// A playback command as the main window sends it: purge, write, start-byte hunt.
inline Bytes Command(uint8_t address, uint8_t command, const Bytes& data = {}, int tries = 1) {
    PurgePort();
    const Bytes frame = BuildPlainFrame(address, command, data);
    WritePort(frame.data(), static_cast<int>(frame.size()));
    return ReadPlainReply(tries);
}

// Purge, write, one read of up to `capacity` bytes; what came.
inline Bytes Exchange(const Bytes& request, int capacity) {
    PurgePort();
    WritePort(request.data(), static_cast<int>(request.size()));
    Bytes reply(static_cast<std::size_t>(capacity));
    const int count = ReadPort(reply.data(), capacity);
    reply.resize(static_cast<std::size_t>(std::max(count, 0)));
    return reply;
}

class DeviceFixture {
protected:
    ~DeviceFixture() { ClosePort(); }

    void StartDevice(ZarqOptions options = {}) {
        m_device = std::make_unique<ZarqDevice>(std::move(options));
        ASSERT_TRUE(m_device->Start());
    }

    bool Open(int rate) { return OpenPort(m_device->SlavePath().c_str(), rate) == 1; }

    std::unique_ptr<ZarqDevice> m_device;
};

class DeviceTest : public ::testing::Test, public DeviceFixture {};
