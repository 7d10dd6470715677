/*
 * Limits a message to 110 characters, marking a cut with " ...".
 */
#include "StatusLine.h"

#include "Text.h"

QString statusLineText(const QByteArray& mensagem)
{
    const QString text = fromUtf8(mensagem);
    if (text.size() <= 110)
        return text;
    return text.left(110) + QStringLiteral(" ...");
}
