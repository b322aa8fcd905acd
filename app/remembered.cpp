#include "app/remembered.h"

#include "ui/remembered_folder.h"

namespace {

const QString kPortKey = QStringLiteral("connection/port");
const QString kAddressesKey = QStringLiteral("connection/addresses");
const QString kProtocolKey = QStringLiteral("commands/protocol");
const QString kSaveFolderKey = QStringLiteral("traffic/saveFolder");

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
    addresses.removeAll(QString());
    return addresses.mid(0, kRememberedAddresses);
}

void RememberAddress(const QString& address) {
    QStringList addresses = RememberedAddresses();
    addresses.removeAll(address);
    addresses.prepend(address);
    Store().setValue(kAddressesKey, addresses.mid(0, kRememberedAddresses));
}

int RememberedProtocol(int protocolCount) {
    bool number = false;
    const int index = Store().value(kProtocolKey).toInt(&number);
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
