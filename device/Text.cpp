/*
 * Small text helpers for cleaning, converting and shortening strings; each returns a new string
 * and leaves its argument untouched.
 */
#include "device/Text.h"

#include "platform/AnsiCodePage.h"

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    // On text of blanks only, the first loop has already reached the end, so this one stops at
    // once and the result is empty.
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString fromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray ansi(const QString& text)
{
    return AnsiCodePage::encode(text);
}

bool isControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

QString printable(const QString& text)
{
    QString out = text;
    // Replacement is one for one, so the length stays the same; a carriage return is replaced too.
    for (QChar& c : out)
        if (isControlCharacter(c) && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            c = QChar::ReplacementCharacter;
    return out;
}

QString capped(const QString& text, int max)
{
    if (text.size() <= max)
        return text;
    // The dots count towards the limit: with max 10, seven characters stay, or six if the seventh
    // begins a surrogate pair.
    qsizetype keep = max - 3;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    return text.left(keep) + QStringLiteral("...");
}
