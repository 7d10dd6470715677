#include "device/Cnpj.h"

#include <gtest/gtest.h>

namespace {

TEST(IsCnpj, ChecksBothDigitsLengthAndRepeatedDigits)
{
    struct Row {
        const char* text;
        bool valid;
    };
    const Row rows[] = {
        {"16716114000172", true},
        {"11222333000181", true},
        {"16716114000173", false},      // last digit changed
        {"16716114000170", false},
        {"16716114000162", false},      // 13th digit changed
        {"16.716.114/0001-72", false},  // the masked form
        {"1671611400017", false},       // 13 characters
        {"167161140001720", false},     // 15 characters
        {"A6716114000172", false},      // a letter for the first digit
        {"1671611400017A", false},      // a letter where the last digit is compared
        {"", false},
        {"16716114000 72", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isValidCnpj(QString::fromLatin1(r.text)), r.valid) << r.text;
    // One digit repeated fourteen times, although "00000000000000" has right check digits.
    for (char d = '0'; d <= '9'; ++d)
        EXPECT_FALSE(isValidCnpj(QString(14, QLatin1Char(d)))) << d;
}

} // namespace
