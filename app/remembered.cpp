#include "app/remembered.h"

#include <QSettings>

namespace {

const QString kPortKey = QStringLiteral("connection/port");
const QString kProtocolKey = QStringLiteral("commands/protocol");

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

int RememberedProtocol(int protocolCount) {
    bool number = false;
    const int index = Store().value(kProtocolKey).toInt(&number);
    return number && index >= 0 && index < protocolCount ? index : 0;
}

void RememberProtocol(int index) {
    Store().setValue(kProtocolKey, index);
}
