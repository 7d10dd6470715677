#include "StoredSale.h"

QList<QByteArray> linhasCFeDaVenda(const QByteArray& retornoSat)
{
    QByteArray separadas = retornoSat;
    const QList<QByteArray> partes = linhas(separadas.replace('|', '\n'), true);
    QByteArray base64;
    for (qsizetype i = 5; i <= partes.size() - 6; ++i)
        base64 += partes.at(i);
    return linhas(QByteArray::fromBase64(base64));
}
