#pragma once

#include <QByteArrayView>

#include <functional>

// The log of an answer written as it is decoded, for the command line: the same bytes the log
// page shows (in UTF-8) or saves (in Windows-1252 with CR LF), made a piece at a time from the
// answer's Base64 field, without the page's text and without a whole copy of the log. A log of
// 64 MB then costs little more than the answer the library holds.

enum class LogPart {
    Whole,    // every line, then the rule of 54 hyphens
    SuperLog, // the last complete SuperLog block, or the not-found lines
};

enum class LogEncoding {
    Utf8,        // what the page shows, line feeds, and one more line feed at the end
    Windows1252, // the file the page saves: CR LF line ends, "?" for what the code page lacks
};

// Receives each piece of the output in order; false stops the writing (the output failed).
using LogSink = std::function<bool(QByteArrayView)>;

// Writes the log of `base64` (the answer's field 5) to `sink`; false when the sink refused a
// piece. `chunkBytes` is how many decoded bytes are handled at a time (tests make it small, so
// that characters, lines and markers fall across the pieces).
bool writeLog(QByteArrayView base64, LogPart part, LogEncoding encoding, const LogSink& sink,
              qsizetype chunkBytes = 3 << 18);
