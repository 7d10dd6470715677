#pragma once

// Long texts (saved logs run to many megabytes) scanned four UTF-16 units at a time: the units
// read as one 64-bit word, and a test of all four against one unit without a branch each.

#include <QtGlobal>

#include <cstring>

namespace Utf16Units {

inline quint64 fourAt(const char16_t* p)
{
    quint64 four;
    std::memcpy(&four, p, sizeof four);
    return four;
}

// Whether one of the four units is `unit` (below 0x8000): a unit equal to it is a zero lane
// after the exclusive or, and only a zero lane borrows into its own sign bit.
constexpr bool contains(quint64 four, char16_t unit)
{
    constexpr quint64 kOnes = 0x0001000100010001ULL;
    constexpr quint64 kSigns = 0x8000800080008000ULL;
    const quint64 x = four ^ (kOnes * unit);
    return ((x - kOnes) & ~x & kSigns) != 0;
}

} // namespace Utf16Units
