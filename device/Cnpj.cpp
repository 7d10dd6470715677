/*
 * Checks a CNPJ's form and its two check digits, the second computed over the first as well.
 */
#include "device/Cnpj.h"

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
    // A sum of 102 leaves 3 and gives 8; remainders 0 and 1 would give two-digit results, so they
    // become 0.
    const int r = sum % 11;
    return QChar(r < 2 ? '0' : char('0' + (11 - r)));
}

} // namespace

bool isValidCnpj(const QString& cnpj)
{
    if (cnpj.size() == 14 && cnpj.count(cnpj.at(0)) == 14 && cnpj.at(0) >= QLatin1Char('0')
        && cnpj.at(0) <= QLatin1Char('9'))
        return false;
    if (cnpj.size() != 14)
        return false;
    // checkDigit() needs digits; the last character is only compared.
    for (int i = 0; i < 13; ++i)
        if (cnpj.at(i) < QLatin1Char('0') || cnpj.at(i) > QLatin1Char('9'))
            return false;
    return checkDigit(cnpj, 12) == cnpj.at(12) && checkDigit(cnpj, 13) == cnpj.at(13);
}
