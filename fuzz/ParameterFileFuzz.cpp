// The Parametros.xml reader on any file content: a record or a refusal, nothing else.
#include "store/ParameterStore.h"
#include "store/ParameterFileFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)ParameterFileFormat::readPacket(bytes);
    } catch (const StoreReadError&) {
        // Refused with its reason: what a damaged file must give.
    }
    return 0;
}
