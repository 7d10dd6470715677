#include "device/StatusLine.h"

#include "device/Text.h"

namespace {

constexpr qsizetype kShown = 110;
// A UTF-16 code unit takes at most 4 bytes of UTF-8, so this many leading bytes decode to more
// than kShown units, the first kShown exactly as in the whole answer.
constexpr qsizetype kEnoughBytes = 4 * (kShown + 2);

} // namespace

QString statusLineText(const QByteArray& answer)
{
    // An answer can carry a log of many megabytes: only its head is decoded.
    const QString text = fromUtf8(answer.size() > kEnoughBytes ? answer.first(kEnoughBytes) : answer);
    if (text.size() <= kShown)
        return text;
    return text.left(kShown) + QStringLiteral(" ...");
}
