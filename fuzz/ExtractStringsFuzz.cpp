// splitDelimited on any text, with the separator sets its callers use and with quotes.
#include "device/ExtractStrings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    // The text ends at its first NUL, as the library's answers do.
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    CharSet separators;
    switch (mode % 3) {
    case 0: separators = CharSet{'|'}; break;
    case 1: separators = CharSet{'\n'}; break;
    default: separators = CharSet{'|', '"', '\''}; break;
    }
    const CharSet whiteSpace = (mode & 0x80) ? CharSet{' ', '\t'} : CharSet{};
    QList<QByteArray> fields;
    const int count = splitDelimited(separators, whiteSpace, content.c_str(), &fields);
    if (count != fields.size())
        __builtin_trap();
    // The plain split of the answers loses nothing: the fields joined again give the text.
    if (mode % 3 == 0 && !(mode & 0x80)) {
        const QByteArray text(content.c_str());
        if (text.isEmpty() ? count != 0 : fields.join('|') != text)
            __builtin_trap();
    }
    return 0;
}
