/*
 * Turns a combo box and hex text into values that tests can compare.
 */
#include "tests/support/widget_text.h"

#include <QByteArray>
#include <QComboBox>

#include <algorithm>

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

Bytes HexBytes(const QString& hex) {
    // fromHex skips the spaces between byte pairs.
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return Bytes(bytes.begin(), bytes.end());
}

ConfigBlock SealedBlock(const char* fieldHex) {
    const Bytes fields = HexBytes(QString::fromLatin1(fieldHex));
    ConfigBlock block;
    // Fields start at byte 1; longer input is cut at the block's end.
    std::copy_n(fields.begin(), std::min(fields.size(), kConfigBlockSize - 1),
                block.bytes.begin() + 1);
    SealConfigBlock(block);
    return block;
}
