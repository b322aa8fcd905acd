#pragma once
// A table as CSV for spreadsheet programs: UTF-8 with its byte-order mark (without it,
// spreadsheet programs on Windows read the bytes as the system's code page and garble
// Chinese), lines ended by CR LF, a field quoted when it holds a comma, a quote, a line
// break or blanks at its ends, and its quotes doubled.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

QByteArray CsvText(const QList<QStringList>& rows);

// One field as it stands in a line.
QString CsvField(const QString& field);
