#include "StatusLine.h"

#include "Text.h"

namespace {

constexpr qsizetype kShown = 110;
// A UTF-16 code unit takes at most 4 bytes of UTF-8, so this many leading bytes decode to more
// than kShown units, the first kShown exactly as in the whole answer.
constexpr qsizetype kEnoughBytes = 4 * (kShown + 2);

} // namespace

QString statusLineText(const QByteArray& mensagem)
{
    // An answer can carry a log of many megabytes: only its head is decoded.
    const QString text = fromUtf8(mensagem.size() > kEnoughBytes ? mensagem.first(kEnoughBytes) : mensagem);
    if (text.size() <= kShown)
        return text;
    return text.left(kShown) + QStringLiteral(" ...");
}
