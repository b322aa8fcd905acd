#pragma once
// Texts the widget tests compare: a combo box's list, and bytes written as hex text.

#include "protocol/bytes.h"
#include "protocol/config_block.h"

#include <QString>
#include <QStringList>

class QComboBox;

// The list's item texts in list order.
QStringList Items(const QComboBox* box);

// Bytes from hex text such as "F0 00 05 02 F7".
Bytes HexBytes(const QString& hex);

// A configuration block from its twenty field bytes (bytes 1..20) as hex text, sealed.
ConfigBlock SealedBlock(const char* fieldHex);
