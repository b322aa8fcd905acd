/*
 * Reads and writes what the program keeps between runs, each value under a fixed key. The
 * functions open the settings store anew for each use and keep no copy of a value, so a reading
 * follows what was last written. Numbers and the address list are checked when read, because the
 * store may hold nothing or something unusable.
 */
#include "app/remembered.h"

#include "ui/remembered_folder.h"

namespace {

const QString kPortKey = QStringLiteral("connection/port");
const QString kAddressesKey = QStringLiteral("connection/addresses");
const QString kProtocolKey = QStringLiteral("commands/protocol");
const QString kSaveFolderKey = QStringLiteral("traffic/saveFolder");

// QSettings can be neither copied nor moved: the call's result is returned directly, and a named
// local in between would not compile.
QSettings Store() {
    return ProgramSettings();
}

} // namespace

QString RememberedPort() {
    return Store().value(kPortKey).toString();
}

void RememberPort(const QString& port) {
    Store().setValue(kPortKey, port);
}

QStringList RememberedAddresses() {
    QStringList addresses = Store().value(kAddressesKey).toStringList();
    // Empty entries go before the cut, so that they take none of the five places.
    addresses.removeAll(QString());
    return addresses.mid(0, kRememberedAddresses);
}

void RememberAddress(const QString& address) {
    QStringList addresses = RememberedAddresses();
    // Taken out first, a known address moves to the front instead of standing twice: A, B, C
    // becomes C, A, B when C is accepted.
    addresses.removeAll(address);
    addresses.prepend(address);
    Store().setValue(kAddressesKey, addresses.mid(0, kRememberedAddresses));
}

int RememberedProtocol(int protocolCount) {
    bool number = false;
    const int index = Store().value(kProtocolKey).toInt(&number);
    // With three protocols, a stored 3, -1 or "x" gives 0, as does a missing value.
    return number && index >= 0 && index < protocolCount ? index : 0;
}

void RememberProtocol(int index) {
    Store().setValue(kProtocolKey, index);
}

QString RememberedSaveFolder() {
    return RememberedFolder(kSaveFolderKey);
}

void RememberSaveFolder(const QString& folder) {
    RememberFolder(kSaveFolderKey, folder);
}

namespace {

const QString kRunProfileKey = QStringLiteral("commissioning/profile");
const QString kRunBackupKey = QStringLiteral("commissioning/backupFolder");
const QString kRunFirstIdKey = QStringLiteral("commissioning/firstId");
const QString kRunPortKey = QStringLiteral("commissioning/port");

} // namespace

CommissioningChoices RememberedCommissioning() {
    const QSettings store = Store();
    CommissioningChoices choices{store.value(kRunProfileKey).toString(),
                                 store.value(kRunBackupKey).toString(), std::nullopt,
                                 store.value(kRunPortKey).toString()};
    bool number = false;
    const int firstId = store.value(kRunFirstIdKey).toInt(&number);
    // Anything else (a hand-edited file) is no first ID: each unit keeps its own.
    if (number && firstId >= 1 && firstId <= 255)
        choices.firstId = firstId;
    return choices;
}

void RememberCommissioning(const CommissioningChoices& choices) {
    QSettings store = Store();
    store.setValue(kRunProfileKey, choices.profile);
    store.setValue(kRunBackupKey, choices.backupFolder);
    // Without a first ID the key is removed; otherwise the number of an earlier run would come
    // back at the next reading.
    if (choices.firstId)
        store.setValue(kRunFirstIdKey, *choices.firstId);
    else
        store.remove(kRunFirstIdKey);
    store.setValue(kRunPortKey, choices.port);
}
