#pragma once
// A simulated ZARQ voice controller on the master side of a pseudo-terminal, served by a
// thread of its own. The tool (or a test) opens SlavePath() as its serial port.
//
// How it listens:
// - Its receiver keeps reading while a reply waits to be sent, and cuts the bytes into frames
//   as frame_cutter.h says: a silence is counted from the bytes' arrival. Frames are recorded
//   with their speed; the record keeps the newest frameRecordLimit of them.
// - It decodes a frame only while the far side's line speed equals its active rate;
//   otherwise it stays silent (or, with garbageAtWrongRate, answers with scrambled bytes as
//   a mismatched UART would).
// - A frame starting with F0 whose length byte equals its size and whose last byte is its
//   sum is a plain frame; anything else is tried as Modbus RTU.
// - It sees each purge of the tool's input (the master is in packet mode) and counts it;
//   purges in quick succession may show as one.
//
// How it answers:
// - Plain, address 0: the probe, the configuration read (26 bytes) and write (6 bytes,
//   data byte 00). A write whose block sum is wrong is not stored and not answered: an
//   acknowledgement with a right frame sum would tell the tool it was stored.
// - Plain, its active ID: commands 0x04-0x12, short reply F0 id 06 cmd 00 sum.
// - Modbus RTU, its active ID: function 06 on registers 0x0004-0x0012 with a value of at
//   most 255 is echoed and acted on like the plain command; another register gives
//   exception 02, a larger value exception 03, another function exception 01. Address 0 is
//   the broadcast: carried out the same way, never answered.
// - Everything else (bad sum or CRC, other addresses, unknown commands): silence.
// - Replies go out in the order of their requests. A reply that becomes due after the far
//   side changed its line speed since the request is not sent (with garbageAtWrongRate: sent
//   scrambled), as a UART at the old rate would garble it.
// - A written rate or ID becomes active only after PowerCycle().

#include "protocol/bytes.h"
#include "protocol/config_block.h"
#include "sim/device_answer.h"
#include "sim/fault_switches.h"
#include "sim/frame_cutter.h"
#include "sim/playback.h"
#include "sim/pseudo_terminal.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
    // a byte) plus the turnaround, as a real unit on a real line: the tool takes whatever
    // arrives before its request has left as stale, so an instant answer would be lost.
    bool emulateLineTime = true;
    std::chrono::milliseconds turnaround{5};
    FaultSwitches faults;
    // Frames() keeps the newest this many frames; FrameCount() and WaitForFrames count all.
    std::size_t frameRecordLimit = 64;
    // One line for each request and what the device did; called on the device's thread.
    std::function<void(std::string_view)> log;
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

    // The newest frames received since start (or ClearFrames), at most frameRecordLimit of
    // them, oldest first.
    std::vector<ReceivedFrame> Frames() const;
    // How many frames were received since start (or ClearFrames), recorded or not.
    std::size_t FrameCount() const;
    void ClearFrames();
    // Waits until at least `count` frames were received; false on time-out.
    bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
    // Number of replies written so far (including faulty ones), and waiting for them.
    // Echoes and bytes injected after a purge answer no request and are not counted.
    std::size_t ReplyCount() const;
    bool WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) const;

    // Purges of the tool's input seen since start, and waiting for them.
    std::size_t PurgeCount() const;
    bool WaitForPurges(std::size_t count, std::chrono::milliseconds timeout) const;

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

    // True once the master was closed by a hang-up fault.
    bool HungUp() const;

private:
    using Clock = std::chrono::steady_clock;

    struct PendingReply {
        Bytes bytes;
        int lineSpeed; // the far side's rate when the request came
        Clock::time_point due;
        bool hangUpAfter; // the line is closed once the bytes are read
    };
    enum class Sending { Reply, Echo, Injection };
    // Bytes the line gets without a request for them.
    struct Unasked {
        Bytes bytes;
        Clock::time_point due;
        Sending kind;
    };
    struct Outgoing {
        Bytes bytes;
        std::size_t sent;
        Clock::time_point deadline;
        bool hangUpAfter;
        Sending kind;
    };

    void Run();
    Clock::time_point NextWake(Clock::time_point idleCheck) const;
    // Reads what the line has and serves the frames it completes, or notes a purge; the
    // count read() gave (status byte included), or -1.
    int ReadInput();
    void Echo(std::span<const uint8_t> bytes, Clock::time_point at);
    void SeeStatus(uint8_t status, Clock::time_point at);
    // Into the unasked queue, which stays in the order of due times.
    void QueueUnasked(Unasked bytes);
    void Serve(ReceivedFrame frame, Clock::time_point at);
    void Record(ReceivedFrame frame);
    void HangUp();
    // After a reply cut short by the hang-up fault: the tool reads what came, then the line
    // goes; a hang-up would discard unread bytes.
    void HangUpOnceRead(Clock::time_point now);
    // Moves due writes to the line until one has to wait for room or its time.
    void SendDue(Clock::time_point now);
    // The next due write, unasked bytes before a reply due at the same time.
    bool StartNextOutput(Clock::time_point now);
    // True when the outgoing write is done with (sent or given up), false while it waits.
    bool WriteOutgoing(Clock::time_point now);
    // The log's line for a whole write.
    static std::string SentLine(const Outgoing& out);
    // Waits, but returns false at once when Stop() is called.
    bool PauseFor(std::chrono::nanoseconds duration) const;
    bool Logs() const { return static_cast<bool>(m_options.log); }
    void Log(const std::string& line) const;

    const ZarqOptions m_options;
    std::unique_ptr<PseudoTerminal> m_pty; // touched by the device thread only while it runs
    std::thread m_thread;
    int m_wakeFd = -1; // eventfd: Stop() wakes the thread

    // The device thread's own.
    FrameCutter m_cutter;
    std::deque<PendingReply> m_replyQueue;
    std::deque<Unasked> m_unaskedQueue;
    Clock::time_point m_lastEchoDue; // a shorter echo delay set later must not overtake
    std::optional<Outgoing> m_outgoing;
    Clock::time_point m_lastReplyDue;
    struct PendingHangUp {
        Clock::time_point latest;
        bool seenQueued; // the reply reached the tool's queue
    };
    std::optional<PendingHangUp> m_hangUp;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_slavePath;
    DeviceState m_state;
    FaultSwitches m_faults;
    std::deque<ReceivedFrame> m_frames;
    std::size_t m_frameCount = 0;
    std::size_t m_replies = 0;
    std::size_t m_purges = 0;
    bool m_hungUp = false;
};
