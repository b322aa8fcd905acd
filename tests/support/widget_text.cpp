/*
 * Lists a combo box's texts in order and turns hex text into bytes; fromHex skips the spaces
 * between pairs.
 */
#include "tests/support/widget_text.h"

#include <QByteArray>
#include <QComboBox>

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

Bytes HexBytes(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return Bytes(bytes.begin(), bytes.end());
}
