#pragma once

#include <QString>

#include <cstdio>

// What a command writes: UTF-8, flushed at once (a monitoring system may read a line before the
// process ends).
inline void escrever(std::FILE* f, const QString& texto)
{
    const QByteArray bytes = texto.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

// A line on standard output.
inline void saida(const QString& linha)
{
    escrever(stdout, linha + QLatin1Char('\n'));
}

// A line on standard error.
inline void erro(const QString& linha)
{
    escrever(stderr, linha + QLatin1Char('\n'));
}
