// The serial port on Windows: a COM device through the Win32 communications API.

#include "port_backend.h"
#include "win32_handle.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <mmsystem.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kInputQueue = 102400;
constexpr DWORD kOutputQueue = 512;

// No time-out between bytes; a transfer of n bytes ends after n + 100 ms at the latest.
constexpr COMMTIMEOUTS kTimeouts{
    .ReadIntervalTimeout = 0,
    .ReadTotalTimeoutMultiplier = 1,
    .ReadTotalTimeoutConstant = 100,
    .WriteTotalTimeoutMultiplier = 1,
    .WriteTotalTimeoutConstant = 100,
};

bool RateClose(DWORD actual, int wanted) {
    const long difference = std::labs(static_cast<long>(actual) - wanted);
    return difference * 50 <= wanted;
}

// The settings a port had at open, set back when it closes so other programs find them.
struct FoundSettings {
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
    bool hasDcb = false;
    bool hasTimeouts = false;
};

FoundSettings ReadFoundSettings(HANDLE port) {
    FoundSettings found;
    found.dcb.DCBlength = sizeof found.dcb;
    // On failure the zeroed fields are applied, and refused.
    found.hasDcb = GetCommState(port, &found.dcb) != FALSE;
    found.hasTimeouts = GetCommTimeouts(port, &found.timeouts) != FALSE;
    return found;
}

// Keeps the error of the call that failed, which the open reports.
void RestoreFoundSettings(HANDLE port, FoundSettings& found) {
    const DWORD error = GetLastError();
    if (found.hasDcb)
        SetCommState(port, &found.dcb);
    if (found.hasTimeouts)
        SetCommTimeouts(port, &found.timeouts);
    SetLastError(error);
}

// 8-N-1 at `baud` on the settings found; flow control, DTR/RTS handling and the special
// characters stay as the driver reported them. True when the driver took it and reports the
// rate back within 2 %.
bool ApplyLineSettings(HANDLE port, const FoundSettings& found, int baud) {
    if (baud <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DCB dcb = found.dcb;
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    if (!SetCommState(port, &dcb))
        return false;
    DCB check{};
    check.DCBlength = sizeof check;
    if (GetCommState(port, &check) && !RateClose(check.BaudRate, baud)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

class Win32SerialPort final : public PortBackend {
public:
    Win32SerialPort(UniqueHandle port, const FoundSettings& found)
        : m_port(std::move(port)), m_found(found) {
        // Line times and pauses are a few milliseconds: the default tick of 15.6 ms would
        // stretch every wait for a request to leave.
        timeBeginPeriod(1);
    }
    ~Win32SerialPort() override {
        RestoreFoundSettings(m_port.Get(), m_found);
        timeEndPeriod(1);
    }

    int Write(const uint8_t* bytes, int n, int& sent) override {
        DWORD written = 0;
        const bool done = WriteFile(m_port.Get(), bytes, static_cast<DWORD>(n), &written, nullptr);
        sent = static_cast<int>(written);
        if (!done)
            return Failed();
        return sent;
    }

    int OutputQueued() override { return QueuedBytes(&COMSTAT::cbOutQue); }

    // The driver's own wait for input: a read that returns at once with what is there, or as
    // soon as one byte comes, or after its time-out, so that bytes are seen as they come.
    int AwaitInput(std::vector<uint8_t>& bytes, Clock::time_point until) override {
        const std::size_t before = bytes.size();
        TakeArrived(bytes);
        if (bytes.size() > before)
            return 1;
        const Clock::duration wait = until - Clock::now();
        if (wait <= Clock::duration::zero())
            return 0;
        if (wait < std::chrono::milliseconds(1)) {
            std::this_thread::sleep_for(wait);
            TakeArrived(bytes);
            return bytes.size() > before ? 1 : 0;
        }
        COMMTIMEOUTS firstByte{
            .ReadIntervalTimeout = MAXDWORD,
            .ReadTotalTimeoutMultiplier = MAXDWORD,
            .ReadTotalTimeoutConstant = static_cast<DWORD>(
                std::chrono::floor<std::chrono::milliseconds>(wait).count()),
            .WriteTotalTimeoutMultiplier = kTimeouts.WriteTotalTimeoutMultiplier,
            .WriteTotalTimeoutConstant = kTimeouts.WriteTotalTimeoutConstant,
        };
        if (!SetCommTimeouts(m_port.Get(), &firstByte))
            return Failed();
        uint8_t byte = 0;
        DWORD count = 0;
        const bool done = ReadFile(m_port.Get(), &byte, 1, &count, nullptr);
        SetCommTimeouts(m_port.Get(), const_cast<COMMTIMEOUTS*>(&kTimeouts));
        if (!done)
            return Failed();
        if (count == 0)
            return ClearCommError(m_port.Get(), nullptr, nullptr) ? 0 : -1;
        bytes.push_back(byte);
        TakeArrived(bytes);
        return 1;
    }

    // A removed adapter's handle fails ClearCommError.
    bool LineGone() override { return !ClearCommError(m_port.Get(), nullptr, nullptr); }

    int Read(uint8_t* buffer, int n, int& received,
             std::optional<Clock::time_point> until) override {
        if (until)
            return ReadBy(buffer, n, received,
                          std::min(*until, Clock::now() + std::chrono::milliseconds(n + 100)));
        DWORD count = 0;
        const bool done = ReadFile(m_port.Get(), buffer, static_cast<DWORD>(n), &count, nullptr);
        received = static_cast<int>(count);
        if (!done)
            return Failed();
        // A removed adapter's read may merely time out (so does one under Wine whose
        // pseudo-terminal hung up); its handle then fails ClearCommError.
        if (received < n && !ClearCommError(m_port.Get(), nullptr, nullptr))
            return -1;
        return received;
    }

    void Purge(std::vector<uint8_t>* dropped) override {
        // What the driver holds is read before the purge discards it.
        if (dropped != nullptr)
            TakeArrived(*dropped);
        PurgeComm(m_port.Get(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    }

    // Those bytes are there, so the read does not wait.
    void TakeArrived(std::vector<uint8_t>& bytes) override {
        const int queued = QueuedBytes(&COMSTAT::cbInQue);
        if (queued <= 0)
            return;
        const std::size_t before = bytes.size();
        bytes.resize(before + static_cast<std::size_t>(queued));
        DWORD count = 0;
        if (!ReadFile(m_port.Get(), bytes.data() + before, static_cast<DWORD>(queued), &count,
                      nullptr))
            count = 0;
        bytes.resize(before + count);
    }

private:
    // A read that must end by `deadline`, which the port's fixed time-outs cannot promise: it
    // takes what the driver holds, looking every millisecond.
    int ReadBy(uint8_t* buffer, int n, int& received, Clock::time_point deadline) {
        received = 0;
        for (;;) {
            const int queued = QueuedBytes(&COMSTAT::cbInQue);
            if (queued < 0)
                return Failed();
            if (queued > 0) {
                DWORD count = 0;
                if (!ReadFile(m_port.Get(), buffer + received,
                              static_cast<DWORD>(std::min(queued, n - received)), &count, nullptr))
                    return Failed();
                received += static_cast<int>(count);
            }
            if (received == n || Clock::now() >= deadline)
                return received;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A removed adapter fails every call on its handle (device removed, access denied,
    // general failure, bad command, operation aborted): the line is lost. ClearCommError
    // lets a port whose driver stopped on a line error take transfers again.
    int Failed() {
        ClearCommError(m_port.Get(), nullptr, nullptr);
        return -1;
    }

    int QueuedBytes(DWORD COMSTAT::*queue) {
        COMSTAT status{};
        if (!ClearCommError(m_port.Get(), nullptr, &status))
            return -1;
        return static_cast<int>(status.*queue);
    }

    UniqueHandle m_port;
    FoundSettings m_found;
};

} // namespace

std::unique_ptr<PortBackend> OpenSerialBackend(const std::string& device, int baud, int& error) {
    UniqueHandle port = OpenComDevice(device);
    if (!port) {
        error = static_cast<int>(GetLastError());
        return nullptr;
    }
    FoundSettings found = ReadFoundSettings(port.Get());
    SetCommTimeouts(port.Get(), const_cast<COMMTIMEOUTS*>(&kTimeouts)); // a failure is ignored
    if (!ApplyLineSettings(port.Get(), found, baud) ||
        !SetupComm(port.Get(), kInputQueue, kOutputQueue)) {
        RestoreFoundSettings(port.Get(), found);
        error = static_cast<int>(GetLastError());
        return nullptr;
    }
    return std::make_unique<Win32SerialPort>(std::move(port), found);
}

void SleepOnLine(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

LineClock::time_point NowOnLine() {
    return Clock::now();
}
