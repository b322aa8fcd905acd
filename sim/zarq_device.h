#pragma once
// A simulated ZARQ voice controller on the master side of a pseudo-terminal, served by a
// thread of its own. The tool (or a test) opens SlavePath() as its serial port.
//
// How it listens:
// - A frame ends as soon as it is a whole request by its own framing (a plain frame with its
//   length and sum, an 8-byte Modbus request with its CRC), as a real device's parser sees
//   it; anything else ends after a silence of max(3.5 character times, 5 ms), a change of
//   the far side's line speed or 512 bytes. Every frame is recorded with its speed.
// - It decodes a frame only while the far side's line speed equals its active rate;
//   otherwise it stays silent (or, with garbageAtWrongRate, answers with scrambled bytes as
//   a mismatched UART would).
// - A frame starting with F0 whose length byte equals its size and whose last byte is its
//   sum is a plain frame; anything else is tried as Modbus RTU.
//
// How it answers:
// - Plain, address 0: the probe, the configuration read (26 bytes) and write (6 bytes,
//   data byte 00). A write whose block sum is wrong is not stored and not answered: an
//   acknowledgement with a right frame sum would tell the tool it was stored.
// - Plain, its active ID: commands 0x04-0x12, short reply F0 id 06 cmd 00 sum.
// - Modbus RTU, its active ID: function 06 on registers 0x0004-0x0012 with a value of at
//   most 255 is echoed and acted on like the plain command; another register gives
//   exception 02, a larger value exception 03, another function exception 01.
// - Everything else (bad sum or CRC, other addresses, unknown commands): silence.
// - A written rate or ID becomes active only after PowerCycle().

#include "protocol/bytes.h"
#include "protocol/config_block.h"
#include "sim/device_answer.h"
#include "sim/fault_switches.h"
#include "sim/playback.h"
#include "sim/pseudo_terminal.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct ZarqOptions {
    int rate = 9600;      // active rate at start, bit/s
    uint8_t deviceId = 1; // active ID at start
    // The stored block; default: unified form with `rate` and `deviceId`, mode 0, all off.
    std::optional<ConfigBlock> storedConfig;
    bool garbageAtWrongRate = false;
    // Delays each reply by the line time of request and reply at the active rate (10 bits
    // a byte) plus the turnaround.
    bool emulateLineTime = false;
    std::chrono::milliseconds turnaround{0};
    FaultSwitches faults;
    // One line for each request and what the device did; called on the device's thread.
    std::function<void(std::string_view)> log;
};

struct ReceivedFrame {
    Bytes bytes;
    int lineSpeed = -1; // the far side's rate while the frame arrived, bit/s
    friend bool operator==(const ReceivedFrame&, const ReceivedFrame&) = default;
};

class ZarqDevice {
public:
    explicit ZarqDevice(ZarqOptions options = {});
    ~ZarqDevice(); // Stop()
    ZarqDevice(const ZarqDevice&) = delete;
    ZarqDevice& operator=(const ZarqDevice&) = delete;

    // Opens the pseudo-terminal and starts serving it. False when it could not be opened
    // or the device runs already.
    bool Start();
    // Ends the thread and closes the pseudo-terminal. Safe to call more than once.
    void Stop();

    // The port to open, such as /dev/pts/7; empty before Start().
    std::string SlavePath() const;

    // Every frame received since start (or ClearFrames), oldest first.
    std::vector<ReceivedFrame> Frames() const;
    void ClearFrames();
    // Waits until at least `count` frames are recorded; false on time-out.
    bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
    // Number of replies written so far (including faulty ones), and waiting for them.
    std::size_t ReplyCount() const;
    bool WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) const;

    ConfigBlock StoredConfig() const;
    void SetStoredConfig(const ConfigBlock& block);

    int ActiveRate() const;
    uint8_t ActiveId() const;
    // Power off and on: the stored rate (by its baud code) and ID become active, playback
    // starts afresh with the stored RS-485 and MP3 switches.
    void PowerCycle();

    FaultSwitches Faults() const;
    void SetFaults(const FaultSwitches& faults);

    PlaybackState Playback() const;

    // True once the master was closed by the hang-up fault.
    bool HungUp() const;

private:
    void Run();
    void Serve(ReceivedFrame frame);
    bool SendReply(const Bytes& reply);
    // Waits, but returns false at once when Stop() is called.
    bool PauseFor(std::chrono::nanoseconds duration) const;
    void Log(const std::string& line) const;

    const ZarqOptions m_options;
    std::unique_ptr<PseudoTerminal> m_pty; // touched by the device thread only while it runs
    std::thread m_thread;
    int m_wakeFd = -1; // eventfd: Stop() wakes the thread

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_slavePath;
    DeviceState m_state;
    FaultSwitches m_faults;
    std::vector<ReceivedFrame> m_frames;
    std::size_t m_replies = 0;
    bool m_hungUp = false;
};
