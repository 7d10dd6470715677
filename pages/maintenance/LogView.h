#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the log page shows and what it saves, built together in one go from the memo's lines:
// a log of several megabytes must not be added to the memo line by line.
struct LogView {
    // The memo's text. A carriage return that ends a log line is left out here (the memo would
    // show it as an empty line) but kept in the saved file.
    QString shown;
    // The saved file: every line of the memo followed by CR LF, in Windows-1252.
    QByteArray file;
};

// The log of an answer: field 5 decoded from Base64 (characters outside the alphabet, the
// closing "=" included, are skipped) and split at every line feed. A carriage return before a
// line feed stays at the end of its piece, a final line feed gives a final empty piece, an
// empty log gives no pieces.
QList<QByteArray> logPieces(const QByteArray& base64);

// The whole log, each piece a line, then the rule of 54 hyphens.
LogView wholeLog(const QList<QByteArray>& pieces);

// The last complete SuperLog block: an empty line, then every line from the last start marker
// to the first end marker after it, as three spaces and the line without its first 24 bytes.
// Without such a block, the not-found lines.
LogView superLog(const QList<QByteArray>& pieces);

inline const QString kSuperLogNaoEncontrado = QStringLiteral("Não foi encontrado SuperLog neste trecho do Log");
inline constexpr char kSeparadorLog[] = "------------------------------------------------------";
