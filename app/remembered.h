#pragma once
// What the window keeps between runs, in Qt's settings store (on Linux
// $XDG_CONFIG_HOME/orvantis/orvantis.conf): the last port used, the last network addresses and
// the protocol chosen, the folder the traffic log was last saved in.

#include <QString>
#include <QStringList>
#include <optional>

// The port last accepted in the port dialog; empty before the first.
QString RememberedPort();
void RememberPort(const QString& port);

// The network addresses accepted in the port dialog, newest first, at most
// kRememberedAddresses; RememberAddress puts one first.
inline constexpr int kRememberedAddresses = 5;
QStringList RememberedAddresses();
void RememberAddress(const QString& address);

// The index of the protocol box last chosen; 0 ("普通") before the first choice, and for
// any value that is no index of the box.
int RememberedProtocol(int protocolCount);
void RememberProtocol(int index);

// The folder the traffic log was last saved in, while it exists; else the user's Documents
// folder, or the home folder where there is none (the working folder of an installed
// program is no place a user may write).
QString RememberedSaveFolder();
void RememberSaveFolder(const QString& folder);

// What the last commissioning run used: its profile file, backup folder, first ID (nothing
// when each unit kept its own) and port (empty for a port that appears).
struct CommissioningChoices {
    QString profile;
    QString backupFolder;
    std::optional<int> firstId;
    QString port;
};
CommissioningChoices RememberedCommissioning();
void RememberCommissioning(const CommissioningChoices& choices);
