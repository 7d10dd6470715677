#pragma once

#include <QByteArray>
#include <QString>

// Removes every leading and trailing character up to and including the space: blanks and
// control characters alike.
QString trimBlanks(const QString& text);

// A text for the library: 8-bit, in the system's code page, kept alive for the call.
QByteArray ansi(const QString& text);

// Answers of the library are UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD.
QString fromUtf8(const QByteArray& bytes);
