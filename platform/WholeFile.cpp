#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Every byte, or false: a short write (a full disk) shows as a failure, never as success.
bool writeAll(QFileDevice& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The existing file rewritten where it is: truncated, written, synced.
bool writeInPlace(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeAll(file, bytes)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error, WhenNoNewFile whenNoNewFile)
{
    QSaveFile file(path);
    auto failed = [&]() {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    // Unbuffered: a buffered QSaveFile loses a short write while flushing (a full disk) and
    // would commit the torn file as if all was well. Written directly, every short write shows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // An open error is the new file beside the target that could not be made; an existing
        // file that is not writable, or a folder of that name, is refused as a write error.
        if (whenNoNewFile == WhenNoNewFile::WriteInPlace && file.error() == QFileDevice::OpenError
            && QFileInfo(path).isFile())
            return writeInPlace(path, bytes, error);
        return failed();
    }
    if (!writeAll(file, bytes))
        return failed();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
