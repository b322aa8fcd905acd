#pragma once
// A --log file that fails while the program runs (a full disk): the operator of a desktop
// program never sees standard error, so the window tells it too.

class TrafficFile;

// From now on, the first failed write of `log` is shown once in a message box over the
// active window, after the exchange that met it: a box must not open inside an exchange.
// Recording goes on.
void ShowLogFileFailure(TrafficFile& log);
