#include "device/ExtractStrings.h"

#include <array>
#include <cstring>

namespace {

// The splitting of both overloads; `take(start, length)` receives each field. Answers and logs run
// to many megabytes, so the scan looks a byte up in a table, or hands a lone separator to memchr.
template <typename Emit>
int split(const CharSet& separators, const CharSet& whiteSpace, const char* content, Emit take)
{
    if (!content || !*content)
        return 0;
    const std::size_t n = std::strlen(content);
    std::array<bool, 256> isSeparator{};
    int separatorCount = 0;
    char onlySeparator = 0;
    for (int c = 0; c < 256; ++c) {
        if (separators.contains(char(c))) {
            isSeparator[std::size_t(c)] = true;
            ++separatorCount;
            onlySeparator = char(c);
        }
    }
    // The next position at or after `from` holding `c`, or n.
    auto find = [&](std::size_t from, char c) {
        const void* hit = std::memchr(content + from, c, n - from);
        return hit ? std::size_t(static_cast<const char*>(hit) - content) : n;
    };
    int count = 0;
    std::size_t pos = 0;
    char quote = 0;
    for (;;) {
        while (pos < n && whiteSpace.contains(content[pos]))
            ++pos;
        const std::size_t start = pos;
        for (;;) {
            if (quote)
                pos = find(pos, quote);
            else if (separatorCount == 1)
                pos = find(pos, onlySeparator);
            else
                while (pos < n && !isSeparator[static_cast<unsigned char>(content[pos])])
                    ++pos;
            // Only a quote character that is also a separator stops the scan: it opens or closes
            // a quoted stretch.
            if (pos < n && (content[pos] == '\'' || content[pos] == '"')) {
                if (quote == content[pos])
                    quote = 0;
                else if (!quote)
                    quote = content[pos];
                ++pos;
                continue;
            }
            break;
        }
        take(start, pos - start);
        ++count;
        if (pos >= n)
            break;
        ++pos;
    }
    return count;
}

} // namespace

int splitDelimited(const CharSet& separators, const CharSet& whiteSpace, const char* content,
                    QList<QByteArray>* strings)
{
    if (!strings)
        return 0;
    return split(separators, whiteSpace, content, [&](std::size_t start, std::size_t length) {
        strings->append(QByteArray(content + start, qsizetype(length)));
    });
}

int splitDelimitedViews(const CharSet& separators, const CharSet& whiteSpace, const char* content,
                         QList<QByteArrayView>* strings)
{
    if (!strings)
        return 0;
    return split(separators, whiteSpace, content, [&](std::size_t start, std::size_t length) {
        strings->append(QByteArrayView(content + start, qsizetype(length)));
    });
}
