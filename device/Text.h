#pragma once

#include <QByteArray>
#include <QString>

// Removes every leading and trailing character up to and including the space: blanks and
// control characters alike.
QString trimBlanks(const QString& text);

// A character a terminal may act on instead of showing: C0 and C1 controls, DEL, and the line
// and paragraph separators.
bool isControlCharacter(QChar c);
// A device's text as it may reach a terminal: every control character but the line feed and
// the tab becomes U+FFFD, so an answer cannot move the cursor, change colours or start an
// escape sequence.
QString printable(const QString& text);
// A device's text cut to at most `max` characters, "..." marking the cut.
QString capped(const QString& text, int max);

// A text for the library: 8-bit, in the system's code page, kept alive for the call.
QByteArray ansi(const QString& text);

// Answers of the library are UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD.
QString fromUtf8(const QByteArray& bytes);
