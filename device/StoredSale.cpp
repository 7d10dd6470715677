/*
 * Rebuilds a document's lines from the Base64 in the middle of a separated answer.
 */
#include "device/StoredSale.h"

QList<QByteArray> storedSaleCfeLines(const QByteArray& answer)
{
    QByteArray separated = answer;
    const QList<QByteArray> parts = splitLines(separated.replace('|', '\n'), true);
    QByteArray base64;
    // Twelve parts give indexes 5 and 6; ten or fewer give none.
    for (qsizetype i = 5; i <= parts.size() - 6; ++i)
        base64 += parts.at(i);
    return splitLines(QByteArray::fromBase64(base64));
}
