// formatXml on any text (a CF-e the device sent): the indented document or its error.
#include "device/XmlFormatter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)formatXml(text);
    } catch (const XMLFormatError&) {
    }
    return 0;
}
