#pragma once
// What the window keeps between runs, in Qt's settings store (on Linux
// $XDG_CONFIG_HOME/orvantis/orvantis.conf): the last port used and the protocol chosen.

#include <QString>

// The port last accepted in the port dialog; empty before the first.
QString RememberedPort();
void RememberPort(const QString& port);

// The index of the protocol box last chosen; 0 ("普通") before the first choice, and for
// any value that is no index of the box.
int RememberedProtocol(int protocolCount);
void RememberProtocol(int index);
