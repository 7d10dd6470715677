#pragma once

#include "Text.h"

#include <QString>

#include <cerrno>
#include <cstdio>

// The first error of writing standard output: the command then ends with 3, whatever it did.
inline int erroDeSaida = 0;

// What a command writes: UTF-8, flushed at once (a monitoring system may read a line before the
// process ends).
inline void escrever(std::FILE* f, const QString& texto)
{
    const QByteArray bytes = texto.toUtf8();
    const bool escrito = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    if ((std::fflush(f) != 0 || !escrito) && f == stdout && !erroDeSaida)
        erroDeSaida = errno ? errno : EIO;
}

// Bytes as they are made (a log of many megabytes); false once standard output failed.
inline bool writeStandardOutput(QByteArrayView bytes)
{
    const bool escrito = std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if ((std::fflush(stdout) != 0 || !escrito) && !erroDeSaida)
        erroDeSaida = errno ? errno : EIO;
    return !erroDeSaida;
}

// A line on standard output, for a person: the device's texts may not drive the terminal.
inline void saida(const QString& linha)
{
    escrever(stdout, printable(linha) + QLatin1Char('\n'));
}

// A line on standard error.
inline void erro(const QString& linha)
{
    escrever(stderr, printable(linha) + QLatin1Char('\n'));
}

// JSON for a program: Qt escapes the C0 controls; the C1 controls and the line separators,
// which some terminals and JavaScript take for controls, are escaped here too (the newlines
// between members are JSON's own).
inline QString jsonSeguro(const QByteArray& json)
{
    const QString texto = QString::fromUtf8(json);
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (isControlCharacter(c) && c != QLatin1Char('\n'))
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
