#pragma once

#include "device/Text.h"

#include <QString>

#include <cerrno>
#include <cstdio>

// What one command writes: UTF-8, flushed at once (a monitoring system may read a line before
// the process ends). It keeps the first error of writing standard output: the command then ends
// with 3, whatever it did.
class Output {
public:
    void text(std::FILE* f, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
        if ((std::fflush(f) != 0 || !written) && f == stdout)
            keepError();
    }
    // Bytes on standard output as they are made (a log of many megabytes); false once it failed.
    bool bytes(QByteArrayView bytes)
    {
        const bool written = std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
        if (std::fflush(stdout) != 0 || !written)
            keepError();
        return !error_;
    }
    // A line on standard output, for a person: the device's texts may not drive the terminal.
    void line(const QString& line) { text(stdout, printable(line) + QLatin1Char('\n')); }
    // A line on standard error.
    void error(const QString& line) { text(stderr, printable(line) + QLatin1Char('\n')); }
    // The first error of writing standard output (an errno value), or 0.
    int failure() const { return error_; }

private:
    void keepError()
    {
        if (!error_)
            error_ = errno ? errno : EIO;
    }

    int error_ = 0;
};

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
