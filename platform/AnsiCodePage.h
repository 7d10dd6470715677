#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The 8-bit code page of every text handed to the device library and of the 8-bit files the
// program writes: Windows-1252, what Brazilian Windows uses. A character it cannot hold
// becomes "?".
namespace AnsiCodePage {
QByteArray encode(const QString& text);
// The same, with every line feed written as CR LF (a text file's line ends on Windows); the
// result has room for `room` more bytes, so appending them does not move it.
QByteArray encodeCrLf(QStringView text, qsizetype room = 0);
// The same with another character as the line end (the paragraph separator of a text
// document's raw text): each one written as CR LF.
QByteArray encodeLines(QStringView text, char16_t lineBreak, qsizetype room = 0);
QString decode(const QByteArray& bytes);
// One character of the Basic Multilingual Plane in the code page ("?" when it has none).
char encodeCharacter(char32_t character);
} // namespace AnsiCodePage
