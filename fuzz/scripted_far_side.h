#pragma once
// A far side for the link's I/O seam, played from a fuzz input on a clock of its own: reply
// bytes come in pieces at scripted times, with hang-ups, I/O errors, interrupted calls, a
// full output queue, short writes and a driver queue that drains slowly. No real time
// passes, and a link that calls it without end is a finding.

#include "fuzz/fuzz_input.h"
#include "link/port_io.h"
#include "protocol/bytes.h"

#include <optional>
#include <vector>

class ScriptedFarSide final : public PortIo {
public:
    // The script is the rest of the input: events, each a step byte (its kind in the low three
    // bits, a count above them), a gap byte (half milliseconds after the event before) and,
    // for bytes, the bytes themselves.
    explicit ScriptedFarSide(FuzzInput& in);

    int Poll(int fd, short events, short& revents, int timeoutMs) override;
    ssize_t Read(int fd, void* buffer, std::size_t n) override;
    ssize_t Write(int fd, const void* bytes, std::size_t n) override;
    int OutputQueued(int fd) override;
    void Purge(int fd) override;
    Clock::time_point Now() override;
    void Sleep(Clock::duration duration) override;

    // What the link wrote, and what its reads took, in order.
    const Bytes& Written() const { return m_written; }
    const Bytes& Consumed() const { return m_consumed; }
    // True once a hang-up or an I/O error was shown to the link.
    bool Failed() const { return m_failed; }
    Clock::duration Elapsed() const { return m_now - Start(); }

    // When the first `count` scripted reply bytes had all arrived, and what they are; empty
    // when the script has fewer.
    std::optional<Clock::time_point> ArrivedBy(std::size_t count) const;
    Bytes FirstBytes(std::size_t count) const;
    // When the first hang-up or I/O error comes; empty when none does.
    std::optional<Clock::time_point> FirstFailure() const;
    static Clock::time_point Start();

    enum class Kind : uint8_t { Bytes, HangUp, IoError, Interrupt, NoRoom, Backlog };

private:
    struct Event {
        Clock::time_point at;
        Kind kind;
        unsigned count;
        Bytes bytes;
    };

    void Call();
    void Activate();
    bool Interrupted();
    std::optional<Clock::time_point> NextChange(bool wantsRoom) const;

    std::vector<Event> m_script;
    std::size_t m_next = 0; // the first event not yet come
    Clock::time_point m_now;
    std::size_t m_calls = 0;

    Bytes m_arrived;
    std::size_t m_readFrom = 0; // bytes before this were read or purged
    bool m_hungUp = false;
    bool m_hangUpReadsFail = false; // EIO after a hang-up, else end of file
    bool m_errorPending = false;
    unsigned m_interrupts = 0;
    Clock::time_point m_noRoomUntil;
    std::size_t m_writeChunk = SIZE_MAX;
    Clock::time_point m_backlogFrom;
    int m_backlog = 0; // bytes the driver reports at m_backlogFrom, -1: it cannot tell

    Bytes m_written;
    Bytes m_consumed;
    bool m_failed = false;
};
