#include "DeviceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder that exists as a folder (not a link to one) and belongs to this user alone.
bool privateFolder(const QString& path, bool requireNoOthers, QString* error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *error = path + QStringLiteral(": ") + systemReason();
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (requireNoOthers && (st.st_mode & 077) != 0)) {
        *error = QStringLiteral("a pasta %1 não é só do usuário").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString DeviceLock::folder(QString* error)
{
    QString reason;
    QString base;
    // A run from cron, sudo or a monitoring agent has no XDG_RUNTIME_DIR, but must meet the
    // window of the same user: the system's runtime folder of the user serves it too.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        runtime = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (privateFolder(runtime, false, &reason))
        base = QDir(runtime).filePath(QStringLiteral("brevant"));
    else
        base = QStringLiteral("/tmp/brevant-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(base).constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = base + QStringLiteral(": ") + systemReason();
        return {};
    }
    // In a shared folder someone else may have made it first: then it is not ours to use.
    if (!privateFolder(base, true, &reason)) {
        if (error)
            *error = reason;
        return {};
    }
    return base;
}

DeviceLock::DeviceLock(const QString& libraryPath)
{
    const QFileInfo info(libraryPath);
    // The same library reached through another name or a link is the same device.
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        canonical = info.absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString dir = folder(&folderError_);
    if (!dir.isEmpty())
        path_ = QDir(dir).filePath(QStringLiteral("sat-%1.lock").arg(QString::fromLatin1(digest.left(32))));
}

DeviceLock::~DeviceLock()
{
    release();
}

DeviceLock::Result DeviceLock::take(std::chrono::milliseconds wait, QString* error)
{
    release();
    if (path_.isEmpty()) {
        if (error)
            *error = folderError_;
        return Result::Failed;
    }
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        if (error)
            *error = path_ + QStringLiteral(": ") + systemReason();
        return Result::Failed;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return Result::Taken;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            if (error)
                *error = path_ + QStringLiteral(": ") + systemReason();
            release();
            return Result::Failed;
        }
        if (std::chrono::milliseconds(waited.elapsed()) >= wait) {
            release();
            return Result::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void DeviceLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_); // closing drops the lock
        fd_ = -1;
    }
}
