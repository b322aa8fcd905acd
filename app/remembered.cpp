#include "app/remembered.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kPortKey = QStringLiteral("connection/port");
const QString kAddressesKey = QStringLiteral("connection/addresses");
const QString kProtocolKey = QStringLiteral("commands/protocol");
const QString kSaveFolderKey = QStringLiteral("traffic/saveFolder");

QSettings Store() {
    return QSettings(QStringLiteral("orvantis"), QStringLiteral("orvantis"));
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
    const QString folder = Store().value(kSaveFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberSaveFolder(const QString& folder) {
    Store().setValue(kSaveFolderKey, folder);
}
