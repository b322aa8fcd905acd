#pragma once
// Waiting for the device. Exchanges run one at a time: while one runs, the operator can
// start no other and change no field, and nothing else of the program starts one.
// - A short one runs right here under the wait cursor: the window stands still for it.
// - One that can take longer than a window should stand still for runs on a thread of its
//   own, while this thread keeps the windows painted and movable: the wait cursor shows, the
//   keyboard and mouse of the waiting window (and of the windows it belongs to) are held and
//   dropped, and a wait longer than kBusyLineDelay is told in the window's busy line. A close
//   of those windows asked for meanwhile is carried out once the exchange has ended.
// The exchange is then the only code that uses the port. What it reports to objects of this
// thread must go by queued calls: they are delivered, in order, before the wait ends.

#include <chrono>
#include <functional>

class QLabel;
class QWidget;

enum class ExchangeLength {
    Short,     // a command or configuration exchange on a local port
    MayBeLong, // the scan, any exchange on a network port, a hunt of many tries
};

constexpr ExchangeLength ExchangeLengthFor(bool mayTakeLong) {
    return mayTakeLong ? ExchangeLength::MayBeLong : ExchangeLength::Short;
}

// Runs `exchange` for `window`, the window whose control asked for it.
void RunDeviceExchange(QWidget* window, ExchangeLength length,
                       const std::function<void()>& exchange);

// True while an exchange runs. What starts one returns at once then: a press by code or by
// an assistive tool reaches a control whatever input is held.
bool DeviceExchangeRunning();

// The label in which `window` tells that it waits; what it showed comes back after the wait.
// A wait for a window not shown yet is told in the nearest shown window it belongs to.
void SetBusyLine(QWidget* window, QLabel* line);

// Shorter waits are not told: the text would only flicker.
inline constexpr std::chrono::milliseconds kBusyLineDelay{150};
