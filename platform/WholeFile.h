#pragma once

#include <QByteArray>
#include <QString>

// What the writer does when no new file can be made beside the target (a folder where the user
// may write the file but not create one).
enum class WhenNoNewFile {
    Fail,         // the program's own settings: never risk leaving half a file
    WriteInPlace, // a file the user chose or reads (a log, CFe.xml): truncated and rewritten
};

// Writes `bytes` as the whole new content of `path`: a new file renamed over the old one, so a
// crash or a full disk leaves either the old file or the new one, never a mix. On failure the
// old file is untouched and `error` (if given) says why. With WhenNoNewFile::WriteInPlace and
// no new file possible, the existing file itself is truncated, written and synced; a failure
// then is reported the same way, but the file may be left cut off.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    WhenNoNewFile whenNoNewFile = WhenNoNewFile::Fail);
