/*
 * Cuts a text at its separators, appends the pieces to the caller's list and returns how many it
 * added.
 */
#include "ExtractStrings.h"

#include <cstring>

int ExtractStrings2(const CharSet& separators, const CharSet& whiteSpace, const char* content,
                    QList<QByteArray>* strings)
{
    if (!content || !*content || !strings)
        return 0;
    const std::size_t n = std::strlen(content);
    int count = 0;
    std::size_t pos = 0;
    char quote = 0;
    for (;;) {
        while (pos < n && whiteSpace.contains(content[pos]))
            ++pos;
        const std::size_t start = pos;
        for (;;) {
            // Stops only at a separator, so a quote has effect only when it is in `separators`;
            // with '|' alone, quoted bars still split.
            while (pos < n && ((quote && content[pos] != quote) || !separators.contains(content[pos])))
                ++pos;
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
        strings->append(QByteArray(content + start, qsizetype(pos - start)));
        ++count;
        if (pos >= n)
            break;
        // Another piece always follows a separator: "a|" gives "a" and an empty piece.
        ++pos;
    }
    return count;
}
