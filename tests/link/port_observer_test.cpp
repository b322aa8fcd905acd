// What the link tells an observer, and that it does nothing extra while there is none.

#include "port_fixture.h"

#include "link/port_io.h"
#include "link/port_observer.h"
#include "protocol/hex_text.h"
#include "tests/support/fd_io.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Every event as a line, so a sequence compares at a glance.
class EventLog final : public PortObserver {
public:
    void PortOpened(std::string_view path, std::string_view device, int rate) override {
        events.push_back("open " + std::string(path) + " " + std::string(device) + " " +
                         std::to_string(rate));
    }
    // The device is left out of the line; the error is the errno value, as the ENOENT expected
    // below shows.
    void PortOpenFailed(std::string_view path, std::string_view, int rate, int error) override {
        events.push_back("open failed " + std::string(path) + " " + std::to_string(rate) + " " +
                         std::to_string(error));
    }
    void PortClosed() override { events.push_back("closed"); }
    // Request size and sent count stand apart, so a short write would show, as in "written 5 3".
    void PortWritten(std::span<const uint8_t> request, int sent, bool failed) override {
        events.push_back("written " + std::to_string(request.size()) + " " + std::to_string(sent) +
                         (failed ? " failed" : ""));
    }
    // No expected sequence here holds this line, so an unexpected echo test would break the
    // comparison.
    void PortEchoTested(std::span<const uint8_t> frame, int sent, bool echoes) override {
        events.push_back("echo test " + std::to_string(frame.size()) + " " + std::to_string(sent) +
                         (echoes ? " echoes" : " silent"));
    }
    void PortRead(std::span<const uint8_t> received, bool failed) override {
        events.push_back("read " + Hex(received) + (failed ? " failed" : ""));
    }
    // The note is added only when there is one, so a plain purge ends at the bracket.
    void PortPurged(std::span<const uint8_t> dropped, std::string_view note) override {
        events.push_back("purged " + Hex(dropped) + (note.empty() ? "" : " " + std::string(note)));
    }
    void PortLineLost() override { events.push_back("line lost"); }

    std::vector<std::string> events;

private:
    // The brackets keep an empty span visible: a read without bytes logs as "read []".
    static std::string Hex(std::span<const uint8_t> bytes) {
        return "[" + HexLine(Bytes(bytes.begin(), bytes.end())) + "]";
    }
};

// The system's calls, counted: the link's seam passed through to the real terminal.
class CountedIo final : public PortIo {
public:
    explicit CountedIo(PortIo& system) : m_system(system) {}
    int Poll(int fd, short events, short& revents, int timeoutMs) override {
        return m_system.Poll(fd, events, revents, timeoutMs);
    }
    // Counts calls, not bytes, and before passing on, so a read that fails counts too.
    ssize_t Read(int fd, void* buffer, std::size_t n) override {
        ++reads;
        return m_system.Read(fd, buffer, n);
    }
    ssize_t Write(int fd, const void* bytes, std::size_t n) override {
        return m_system.Write(fd, bytes, n);
    }
    int OutputQueued(int fd) override { return m_system.OutputQueued(fd); }
    int InputQueued(int fd) override {
        ++queueQueries;
        return m_system.InputQueued(fd);
    }
    void Purge(int fd) override { m_system.Purge(fd); }
    Clock::time_point Now() override { return m_system.Now(); }
    void Sleep(Clock::duration duration) override { m_system.Sleep(duration); }

    int reads = 0;
    int queueQueries = 0;

private:
    PortIo& m_system;
};

class PortObserverTest : public PortFixture {
protected:
    // The base goes first, since ResolvedCom3 builds on its m_dir.
    void SetUp() override {
        PortFixture::SetUp();
        m_device = ResolvedCom3();
    }
    // A CountedIo is a local of the test body and is already gone here, so the link must let go of
    // it before the base touches the port.
    void TearDown() override {
        SetPortObserver(nullptr);
        SetPortIo(nullptr);
        PortFixture::TearDown();
    }
    // The device expected for COM3 is the entry in the fixture's folder, not the pseudo-terminal
    // path behind it.
    std::string ResolvedCom3() const { return (m_dir / "COM3").string(); }

    // Waits until the port holds `count` bytes: a pseudo-terminal passes them on later.
    void AwaitQueued(int count) {
        // A failed ASSERT leaves only this helper; the calling test goes on. The second check is
        // exact, so surplus bytes fail as well.
        ASSERT_TRUE(AwaitInputQueued(g_hPort.Fd(), count, std::chrono::seconds(5)));
        ASSERT_EQ(Queued(), count);
    }

    // Asks about the descriptor without going through the installed PortIo, so waiting for bytes
    // leaves CountedIo's counters at 0.
    int Queued() const { return InputQueued(g_hPort.Fd()); }

    EventLog m_log;
    std::string m_device;
};

TEST_F(PortObserverTest, PurgeWithoutObserverOnlyFlushes) {
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    // The current PortIo is fetched before the counting one is installed; the other way round it
    // would forward to itself.
    CountedIo io(CurrentPortIo());
    SetPortIo(&io);
    DeviceSends({0x55, 0x66, 0x77});
    AwaitQueued(3);
    PurgePort();
    // Looking at the queue and reading it out serve only the observer's report, so without one
    // neither call may happen.
    EXPECT_EQ(io.queueQueries, 0);
    EXPECT_EQ(io.reads, 0);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(PortObserverTest, PurgeReportsTheQueuedBytesItDrops) {
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    // Set after the open, so the log starts with the purge.
    SetPortObserver(&m_log);
    DeviceSends({0xF0, 0x01, 0x06, 0x09, 0x00, 0x00});
    AwaitQueued(6);
    PurgePort();
    PurgePort(); // nothing queued: no event
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"purged [F0 01 06 09 00 00]"}));
}

TEST_F(PortObserverTest, OpenTransfersAndCloseInOrder) {
    SetPortObserver(&m_log);
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    const uint8_t request[] = {0xF0, 0x00, 0x05, 0x00, 0xF5};
    EXPECT_EQ(WritePort(request, 5), 5);
    DeviceSends({0xF0, 0x00});
    uint8_t reply[6] = {};
    // Six bytes are asked for and two come: the read returns the two, and its event is not marked
    // failed.
    EXPECT_EQ(ReadPort(reply, 6), 2);
    // Reopening closes first; a path that is not there fails with its reason.
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 4800), 1);
    // The open port is closed before the new path is tried, so a failed open leaves none open; the
    // log has "closed" ahead of "open failed".
    EXPECT_EQ(OpenPort("\\\\.\\COM4", 9600), 0);
    ClosePort(); // none open: nothing to tell
    EXPECT_EQ(m_log.events, (std::vector<std::string>{
                                "open \\\\.\\COM3 " + m_device + " 9600",
                                "written 5 5",
                                "read [F0 00]",
                                "closed",
                                "open \\\\.\\COM3 " + m_device + " 4800",
                                "closed",
                                "open failed \\\\.\\COM4 9600 " + std::to_string(ENOENT),
                            }));
}

// The loss is told before the read that ran into it, because the read reports only when it ends.
TEST_F(PortObserverTest, BytesBeforeAHangUpAreReportedAndTheLossOnce) {
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    SetPortObserver(&m_log);
    DeviceSends({0xF0, 0x01, 0x06});
    AwaitQueued(3);
    // The far side hangs up once the read has taken the three bytes and waits for more.
    std::thread farSide([&] {
        // The queue empties only when ReadPort takes the bytes, so the hang-up cannot come before
        // they are read.
        while (Queued() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_pty.CloseMaster();
    });
    // A wide read, so that its deadline comes long after the hang-up on a busy machine.
    uint8_t reply[200] = {};
    // The result is -1 although three bytes came; they reach the observer only through the event.
    // 200 bytes at 9600 bit/s and ten bits each are about 208 ms of line time.
    EXPECT_EQ(ReadPort(reply, 200), -1);
    farSide.join();
    // A further read on the lost line fails again with an empty event, but "line lost" is not
    // repeated.
    EXPECT_EQ(ReadPort(reply, 6), -1);
    EXPECT_TRUE(PortLineLost());
    EXPECT_EQ(m_log.events,
              (std::vector<std::string>{"line lost", "read [F0 01 06] failed", "read [] failed"}));
}

// An observer set late has missed the open event; CurrentOpenPort gives the same path, device and
// rate for as long as the port is open.
TEST_F(PortObserverTest, APortOpenBeforeTheObserverIsKnown) {
    EXPECT_FALSE(CurrentOpenPort());
    ASSERT_EQ(OpenPort("\\\\.\\COM3", 19200), 1);
    const std::optional<OpenedPort> port = CurrentOpenPort();
    // Must stop the test here, since the lines below dereference the optional.
    ASSERT_TRUE(port);
    EXPECT_EQ(port->path, "\\\\.\\COM3");
    EXPECT_EQ(port->device, m_device);
    EXPECT_EQ(port->rate, 19200);
    ClosePort();
    EXPECT_FALSE(CurrentOpenPort());
}

} // namespace
