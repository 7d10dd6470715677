#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What the log page shows and what it saves, built in one go: a log of several megabytes must
// not reach the memo line by line, nor be copied more often than it has to.
struct LogView {
    // The memo's text, lines separated by line feeds. A carriage return before a line feed makes
    // no line of its own in the memo.
    QString shown;
    // The text ended with a carriage return, left out of `shown` (the memo would show it as one
    // more line) and kept in the file.
    bool finalCarriageReturn = false;
};

// The saved file: every line of the view followed by CR LF, in Windows-1252.
QByteArray logFile(const LogView& view);

// True when the memo, filled with the view, holds the file's lines exactly: the memo starts a
// line only at a line feed there (no carriage return, paragraph separator or frame mark in the
// text). The file can then be made from the memo when it is saved, instead of being kept beside
// it for as long as the log shows: for a log of 64 MB, 67 MB less.
bool memoHoldsTheFile(const LogView& view);

// The file of such a memo from its raw text (its lines joined by paragraph separators).
QByteArray logFileFromMemo(QStringView rawText);

// Base64 of the standard alphabet; every other character, the closing "=" included, is skipped.
QByteArray decodeBase64(QByteArrayView text);

// The log of an answer: field 5 decoded from Base64 and split at every line feed with
// splitDelimited (as views). A carriage return before a line feed stays at the end of its piece, a final
// line feed gives a final empty piece, an empty log gives no pieces.
struct LogPieces {
    explicit LogPieces(QByteArrayView base64);
    LogPieces(const LogPieces&) = delete; // the pieces point into `bytes`
    LogPieces& operator=(const LogPieces&) = delete;

    QByteArray bytes;
    QList<QByteArrayView> pieces;
};

// The whole log, each piece a line, then the rule of 54 hyphens.
LogView wholeLog(const LogPieces& log);

// The last complete SuperLog block: the pieces from the last start marker to the first end
// marker after it (`first` -1: none).
struct SuperLogBlock {
    qsizetype first = -1;
    qsizetype last = -1;
    bool found() const { return first >= 0; }
};
SuperLogBlock findSuperLog(const LogPieces& log);

// The block shown: an empty line, then each of its lines as three spaces and the line without
// its first 24 bytes. Without a block, the not-found lines.
LogView superLog(const LogPieces& log, const SuperLogBlock& block);
inline LogView superLog(const LogPieces& log)
{
    return superLog(log, findSuperLog(log));
}

// Bytes of the log that a view of it is built from: every piece, or the block's.
qsizetype logBytes(const LogPieces& log);
qsizetype logBytes(const LogPieces& log, const SuperLogBlock& block);

inline const QString kSuperLogNotFound = QStringLiteral("Não foi encontrado SuperLog neste trecho do Log");
inline constexpr char kLogSeparator[] = "------------------------------------------------------";
