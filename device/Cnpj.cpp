#include "Cnpj.h"

namespace {

// The check digit over the first `count` characters, weights 2..9 from the right, repeating.
QChar checkDigit(const QString& cnpj, int count)
{
    int sum = 0;
    int weight = 2;
    for (int i = count - 1; i >= 0; --i) {
        sum += (cnpj.at(i).unicode() - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return QChar(r < 2 ? '0' : char('0' + (11 - r)));
}

} // namespace

bool isCNPJ(const QString& CNPJ)
{
    if (CNPJ.size() == 14 && CNPJ.count(CNPJ.at(0)) == 14 && CNPJ.at(0) >= QLatin1Char('0')
        && CNPJ.at(0) <= QLatin1Char('9'))
        return false;
    if (CNPJ.size() != 14)
        return false;
    for (int i = 0; i < 13; ++i)
        if (CNPJ.at(i) < QLatin1Char('0') || CNPJ.at(i) > QLatin1Char('9'))
            return false;
    return checkDigit(CNPJ, 12) == CNPJ.at(12) && checkDigit(CNPJ, 13) == CNPJ.at(13);
}
