// The log page's decoding and SuperLog search on any field 5: Base64 decoding, the split into
// lines, the whole log and the last SuperLog block.
#include "device/LogView.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView base64(reinterpret_cast<const char*>(data), qsizetype(size));
    const LogPieces log(base64);
    const LogView whole = wholeLog(log);
    const LogView super = superLog(log);
    for (const LogView* view : {&whole, &super}) {
        const QByteArray file = logFile(*view);
        // Every shown line is saved with CR LF: the saved file never has fewer line ends than lines.
        if (file.count("\r\n") < qsizetype(view->shown.count(QLatin1Char('\n'))))
            __builtin_trap();
        // Where the memo holds the file, the file made from the memo's text (its lines joined by
        // paragraph separators) is the same file.
        if (memoHoldsTheFile(*view)) {
            QString raw = view->shown;
            raw.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
            if (logFileFromMemo(raw) != file)
                __builtin_trap();
        }
    }
    return 0;
}
