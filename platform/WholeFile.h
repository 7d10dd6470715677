#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole new content of `path`: a new file renamed over the old one, so a
// crash or a full disk leaves either the old file or the new one, never a mix. On failure the
// old file is untouched and `error` (if given) says why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
