#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The 8-bit code page of every text handed to the device library and of the 8-bit files the
// program writes: Windows-1252, what Brazilian Windows uses. A character it cannot hold
// becomes "?".
namespace AnsiCodePage {
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
} // namespace AnsiCodePage
