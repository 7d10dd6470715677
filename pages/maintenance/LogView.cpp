#include "LogView.h"

#include "AnsiCodePage.h"
#include "ExtractStrings.h"

#include <QByteArrayMatcher>

namespace {

const QByteArrayMatcher kInicioA("SAT|info|================= SuperLog VORLA ==================");
const QByteArrayMatcher kInicioB("SAT|info|==================== SuperLog =====================");
const QByteArrayMatcher kFim("SAT|info|===================================================");

// Bytes cut from the start of every line of a SuperLog block (the line's time stamp).
constexpr qsizetype kCorteSuperLog = 24;

bool contains(const QByteArrayMatcher& marker, const QByteArray& piece)
{
    return marker.indexIn(piece) >= 0;
}

// `lines` holds the memo's lines as UTF-8, each followed by CR LF. One decoding, one encoding
// and one text for the memo, whatever the number of lines.
LogView fromLines(const QByteArray& lines)
{
    LogView view;
    QString text = QString::fromUtf8(lines);
    view.file = AnsiCodePage::encode(text);
    if (lines.contains("\r\r\n"))
        text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    // The memo would show a line break after the last line as one more, empty, line.
    text.chop(2);
    view.shown = std::move(text);
    return view;
}

qsizetype totalSize(const QList<QByteArray>& pieces, qsizetype from, qsizetype to)
{
    qsizetype n = 0;
    for (qsizetype i = from; i <= to; ++i)
        n += pieces.at(i).size();
    return n;
}

} // namespace

QList<QByteArray> logPieces(const QByteArray& base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64);
    QList<QByteArray> pieces;
    ExtractStrings2(CharSet{'\n'}, CharSet{}, bytes.constData(), &pieces);
    return pieces;
}

LogView wholeLog(const QList<QByteArray>& pieces)
{
    QByteArray lines;
    lines.reserve(totalSize(pieces, 0, pieces.size() - 1) + 2 * pieces.size() + sizeof kSeparadorLog + 2);
    for (const QByteArray& piece : pieces) {
        lines += piece;
        lines += "\r\n";
    }
    lines += kSeparadorLog;
    lines += "\r\n";
    return fromLines(lines);
}

LogView superLog(const QList<QByteArray>& pieces)
{
    qsizetype inicio = pieces.size() - 1;
    while (inicio >= 0 && !contains(kInicioA, pieces.at(inicio)) && !contains(kInicioB, pieces.at(inicio)))
        --inicio;
    qsizetype fim = -1;
    if (inicio >= 0) {
        for (qsizetype i = inicio; i < pieces.size(); ++i) {
            if (contains(kFim, pieces.at(i))) {
                fim = i;
                break;
            }
        }
    }
    QByteArray lines;
    if (fim < 0) {
        lines = "\r\n\r\n" + kSuperLogNaoEncontrado.toUtf8() + "\r\n\r\n\r\n";
        return fromLines(lines);
    }
    lines.reserve(2 + totalSize(pieces, inicio, fim) + 5 * (fim - inicio + 1));
    lines += "\r\n";
    for (qsizetype i = inicio; i <= fim; ++i) {
        lines += "   ";
        const QByteArray& piece = pieces.at(i);
        if (piece.size() > kCorteSuperLog)
            lines.append(piece.constData() + kCorteSuperLog, piece.size() - kCorteSuperLog);
        lines += "\r\n";
    }
    return fromLines(lines);
}
