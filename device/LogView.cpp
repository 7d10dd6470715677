#include "device/LogView.h"

#include "platform/AnsiCodePage.h"
#include "device/ExtractStrings.h"
#include "platform/Utf16Units.h"

#include <QByteArrayMatcher>
#include <QStringDecoder>

#include <array>

namespace {

const QByteArrayMatcher kSuperLogStartA("SAT|info|================= SuperLog VORLA ==================");
const QByteArrayMatcher kSuperLogStartB("SAT|info|==================== SuperLog =====================");
const QByteArrayMatcher kSuperLogEnd("SAT|info|===================================================");

// Bytes cut from the start of every line of a SuperLog block (the line's time stamp).
constexpr qsizetype kTimeStampBytes = 24;

bool contains(const QByteArrayMatcher& marker, QByteArrayView piece)
{
    return marker.indexIn(piece) >= 0;
}

// The memo's text, written into one buffer sized beforehand: the decoder asks for one UTF-16 unit
// per UTF-8 byte, and one more per call.
class Text {
public:
    explicit Text(qsizetype maxUnits) : text_(maxUnits, Qt::Uninitialized), end_(text_.data()) {}

    void add(QLatin1String latin)
    {
        for (const char c : latin)
            *end_++ = QLatin1Char(c);
    }
    // Decoded as fromUtf8 does (invalid sequences become U+FFFD, a leading byte-order mark is
    // dropped) unless `keepBom`: a line decoded whole keeps a mark that follows its indent.
    void addUtf8(QByteArrayView bytes, bool keepBom = false)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, keepBom ? QStringDecoder::Flag::Stateless
                                                                   | QStringDecoder::Flag::ConvertInitialBom
                                                             : QStringDecoder::Flag::Stateless);
        Q_ASSERT(end_ + decoder.requiredSpace(bytes.size()) <= text_.constData() + text_.size());
        end_ = decoder.appendToBuffer(end_, bytes);
    }
    void addLineBreak() { *end_++ = QLatin1Char('\n'); }

    LogView view()
    {
        text_.truncate(end_ - text_.constData());
        LogView view;
        // The memo would show a carriage return that ends the text as one more line.
        if (text_.endsWith(QLatin1Char('\r'))) {
            text_.chop(1);
            view.finalCarriageReturn = true;
        }
        view.shown = std::move(text_);
        return view;
    }

private:
    QString text_;
    QChar* end_;
};

// Value of each Base64 character; -1 for every byte outside the standard alphabet.
constexpr std::array<signed char, 256> kBase64 = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}();

} // namespace

QByteArray decodeBase64(QByteArrayView text)
{
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    quint32 bits = 0;
    int count = 0;
    while (p < end) {
        // Four characters of the alphabet in a row, the usual case, give three bytes at once.
        if (count == 0 && end - p >= 4) {
            const int a = kBase64[p[0]], b = kBase64[p[1]], c = kBase64[p[2]], d = kBase64[p[3]];
            if ((a | b | c | d) >= 0) {
                const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
                *o++ = char(v >> 16);
                *o++ = char(v >> 8);
                *o++ = char(v);
                p += 4;
                continue;
            }
        }
        const int v = kBase64[*p++];
        if (v < 0)
            continue;
        bits = bits << 6 | quint32(v);
        if (++count == 4) {
            *o++ = char(bits >> 16);
            *o++ = char(bits >> 8);
            *o++ = char(bits);
            bits = 0;
            count = 0;
        }
    }
    // A final group of 2 or 3 characters carries 1 or 2 bytes; a lone one carries none.
    if (count == 2) {
        *o++ = char(bits >> 4);
    } else if (count == 3) {
        *o++ = char(bits >> 10);
        *o++ = char(bits >> 2);
    }
    out.truncate(o - out.constData());
    return out;
}

LogPieces::LogPieces(QByteArrayView base64)
    : bytes(decodeBase64(base64))
{
    splitDelimitedViews(CharSet{'\n'}, CharSet{}, bytes.constData(), &pieces);
}

LogView wholeLog(const LogPieces& log)
{
    // The pieces lie in a row, one line feed between two: the lines joined are that one stretch.
    const QByteArrayView lines =
        log.pieces.isEmpty() ? QByteArrayView() : QByteArrayView(log.pieces.first().begin(), log.pieces.last().end());
    Text text(lines.size() + 2 + qsizetype(sizeof kLogSeparator));
    if (!log.pieces.isEmpty()) {
        text.addUtf8(lines);
        text.addLineBreak();
    }
    text.add(QLatin1String(kLogSeparator));
    return text.view();
}

SuperLogBlock findSuperLog(const LogPieces& log)
{
    const QList<QByteArrayView>& pieces = log.pieces;
    SuperLogBlock block;
    qsizetype start = pieces.size() - 1;
    while (start >= 0 && !contains(kSuperLogStartA, pieces.at(start)) && !contains(kSuperLogStartB, pieces.at(start)))
        --start;
    if (start < 0)
        return block;
    for (qsizetype i = start; i < pieces.size(); ++i) {
        if (contains(kSuperLogEnd, pieces.at(i))) {
            block.first = start;
            block.last = i;
            break;
        }
    }
    return block;
}

LogView superLog(const LogPieces& log, const SuperLogBlock& block)
{
    if (!block.found()) {
        Text text(4 + kSuperLogNotFound.toUtf8().size() + 1 + 4);
        text.addLineBreak();
        text.addLineBreak();
        text.addUtf8(kSuperLogNotFound.toUtf8());
        text.addLineBreak();
        text.addLineBreak();
        return text.view();
    }
    const QList<QByteArrayView>& pieces = log.pieces;
    Text text(logBytes(log, block) + 5 * (block.last - block.first + 1));
    for (qsizetype i = block.first; i <= block.last; ++i) {
        text.addLineBreak(); // the first one leaves the empty line above the block
        text.add(QLatin1String("   "));
        text.addUtf8(pieces.at(i).sliced(qMin(kTimeStampBytes, pieces.at(i).size())), true);
    }
    return text.view();
}

qsizetype logBytes(const LogPieces& log)
{
    return log.pieces.isEmpty() ? 0 : log.pieces.last().end() - log.pieces.first().begin();
}

qsizetype logBytes(const LogPieces& log, const SuperLogBlock& block)
{
    if (!block.found())
        return 0;
    return log.pieces.at(block.last).end() - log.pieces.at(block.first).begin();
}

QByteArray logFile(const LogView& view)
{
    QByteArray file = AnsiCodePage::encodeCrLf(view.shown, 3);
    if (view.finalCarriageReturn)
        file.append('\r');
    file.append("\r\n", 2);
    return file;
}

bool memoHoldsTheFile(const LogView& view)
{
    if (view.finalCarriageReturn)
        return false;
    // The characters besides the line feed at which the memo starts a line; four units at a time
    // where none of them is 0x2000 or above, as nearly all of a log is.
    constexpr quint64 kHigh = 0xE000E000E000E000ULL;
    const auto* p = reinterpret_cast<const char16_t*>(view.shown.utf16());
    const char16_t* const end = p + view.shown.size();
    while (p < end) {
        if (end - p >= 4) {
            const quint64 four = Utf16Units::fourAt(p);
            if ((four & kHigh) == 0 && !Utf16Units::contains(four, u'\r')) {
                p += 4;
                continue;
            }
        }
        const char16_t u = *p++;
        if (u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            return false;
    }
    return true;
}

QByteArray logFileFromMemo(QStringView rawText)
{
    // Every paragraph separator is a line end there: the text had none of its own.
    QByteArray file = AnsiCodePage::encodeLines(rawText, QChar::ParagraphSeparator, 2);
    file.append("\r\n", 2);
    return file;
}
