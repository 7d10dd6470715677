#include "platform/AnsiCodePage.h"

#include "platform/Utf16Units.h"

#include <array>

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same value, as the platform's own conversion does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeUnit(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

namespace {

constexpr quint64 kHighBits = 0xFF80FF80FF80FF80ULL; // any unit from 0x80 up

// One pass over the UTF-16 units, four plain ASCII units at a time (most of a log is), written
// in place: saved logs run to many megabytes. Every `lineBreak` unit (none when 0) is written as
// CR LF.
QByteArray encodeUnits(QStringView text, char16_t lineBreak, qsizetype room)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const qsizetype lineBreaks = lineBreak ? text.count(QChar(lineBreak)) : 0;
    const bool lineFeeds = lineBreak == u'\n';
    QByteArray out(text.size() + lineBreaks + room, Qt::Uninitialized);
    char* o = out.data();
    while (p < end) {
        if (end - p >= 4) {
            const quint64 four = Utf16Units::fourAt(p);
            // A line break of 0x80 or above leaves the plain run anyway.
            const bool hasLineFeed = lineFeeds && Utf16Units::contains(four, u'\n');
            if ((four & kHighBits) == 0 && !hasLineFeed) {
                o[0] = char(p[0]);
                o[1] = char(p[1]);
                o[2] = char(p[2]);
                o[3] = char(p[3]);
                o += 4;
                p += 4;
                continue;
            }
        }
        const char16_t u = *p++;
        if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            ++p; // one character outside the code page
            *o++ = '?';
            continue;
        }
        if (lineBreak && u == lineBreak) {
            *o++ = '\r';
            *o++ = '\n';
            continue;
        }
        *o++ = encodeUnit(u);
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace

QByteArray AnsiCodePage::encode(const QString& text)
{
    return encodeUnits(text, 0, 0);
}

QByteArray AnsiCodePage::encodeCrLf(QStringView text, qsizetype room)
{
    return encodeUnits(text, u'\n', room);
}

QByteArray AnsiCodePage::encodeLines(QStringView text, char16_t lineBreak, qsizetype room)
{
    return encodeUnits(text, lineBreak, room);
}

char AnsiCodePage::encodeCharacter(char32_t character)
{
    return encodeUnit(character);
}

QString AnsiCodePage::decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(kHighControls[b - 0x80]) : QChar(b));
    }
    return out;
}
