#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <bitset>
#include <initializer_list>

// A set of 8-bit character codes.
class CharSet {
public:
    CharSet() = default;
    CharSet(std::initializer_list<unsigned char> codes)
    {
        for (const unsigned char c : codes)
            bits_.set(c);
    }
    bool contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }

private:
    std::bitset<256> bits_;
};

// Splits the NUL-terminated `content` at the characters of `separators` and appends the fields
// to `strings`, empty fields included; returns the number appended. White space is skipped only
// at a field's start. A quote character that is also a separator opens a quoted stretch in which
// separators are ordinary characters. Null or empty content, or a null list, gives 0.
int splitDelimited(const CharSet& separators, const CharSet& whiteSpace, const char* content,
                    QList<QByteArray>* strings);
// The same fields as views into `content`, which must outlive them: no copy per field.
int splitDelimitedViews(const CharSet& separators, const CharSet& whiteSpace, const char* content,
                         QList<QByteArrayView>* strings);
