#pragma once

#include "device/Text.h"

#include <QString>

#include <cerrno>
#include <cstdio>

// The first error of writing standard output: the command then ends with 3, whatever it did.
inline int standardOutputError = 0;

// What a command writes: UTF-8, flushed at once (a monitoring system may read a line before the
// process ends).
inline void writeText(std::FILE* f, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    if ((std::fflush(f) != 0 || !written) && f == stdout && !standardOutputError)
        standardOutputError = errno ? errno : EIO;
}

// Bytes as they are made (a log of many megabytes); false once standard output failed.
inline bool writeStandardOutput(QByteArrayView bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if ((std::fflush(stdout) != 0 || !written) && !standardOutputError)
        standardOutputError = errno ? errno : EIO;
    return !standardOutputError;
}

// A line on standard output, for a person: the device's texts may not drive the terminal.
inline void printLine(const QString& line)
{
    writeText(stdout, printable(line) + QLatin1Char('\n'));
}

// A line on standard error.
inline void printError(const QString& line)
{
    writeText(stderr, printable(line) + QLatin1Char('\n'));
}

// JSON for a program: Qt escapes the C0 controls; the C1 controls and the line separators,
// which some terminals and JavaScript take for controls, are escaped here too (the newlines
// between members are JSON's own).
inline QString safeJson(const QByteArray& json)
{
    const QString text = QString::fromUtf8(json);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isControlCharacter(c) && c != QLatin1Char('\n'))
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
