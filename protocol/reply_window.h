#pragma once
// Marks the reads that receive one reply, so that the traffic log shows them as one record
// however many reads they took (the start-byte hunt reads one byte at a time).

// How a reply is received, and so what the log tests it for.
enum class ReplyKind {
    ShortReply,    // start-byte hunt after a playback or work-control command
    Probe,         // the identification reply
    Configuration, // the whole reply to a configuration read or write
    ModbusEcho,    // the echo of a write-single-register request
};

// While it lives, the port's reads are one reply of `kind` to the last request written; when
// it ends, the reply is recorded with what it means. Does nothing while no one records.
class ReplyWindow {
public:
    explicit ReplyWindow(ReplyKind kind);
    ~ReplyWindow();
    ReplyWindow(const ReplyWindow&) = delete;
    ReplyWindow& operator=(const ReplyWindow&) = delete;

private:
    bool m_recording;
};
