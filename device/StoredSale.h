#pragma once

#include <QByteArray>
#include <QList>

// The lines of a text as a memo takes them: a line ends at CR LF, LF or CR, and a break at the
// very end starts no further line (unless `lastEvenIfEmpty`).
template <typename Text>
QList<Text> splitLines(const Text& text, bool lastEvenIfEmpty = false)
{
    QList<Text> out;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n || lastEvenIfEmpty)
        out.append(text.mid(start));
    return out;
}

// Every line followed by CR LF, the last one too.
template <typename Text>
Text withCrLf(const QList<Text>& lines)
{
    Text out;
    for (const Text& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// The CF-e of a stored sale answer (return code 06000), as the lines CFe.xml holds: the Base64
// text between the first five and the last five fields (a line break inside a field counts as
// a separator too), decoded, split into lines.
QList<QByteArray> storedSaleCfeLines(const QByteArray& answer);
