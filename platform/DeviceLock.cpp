#include "platform/DeviceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString systemReason(int code = errno)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The name an earlier version gave the lock of this library (its canonical path's digest), in
// the same folder. That version took flock() locks, which do not meet record locks: during an
// upgrade a window of the old version and a command of the new one would both call the device.
// So the new version takes that lock too, around the same calls.
QString legacyLockName(const QString& libraryPath)
{
    const QFileInfo info(libraryPath);
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        canonical = info.absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("sat-%1.lock").arg(QString::fromLatin1(digest.left(32)));
}

// Whether the flock() lock on the file `fd` is held by a process that still lives. A process of
// the new version that was killed in a call may leave its lock with a child the library forked,
// which keeps the descriptor; /proc/locks names the process that took the lock, not the child.
bool legacyHolderLives(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return true;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return true;
    const QByteArray inode = QByteArray::number(quint64(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK")
            continue;
        const QList<QByteArray> id = f[5].split(':');
        if (id.size() != 3 || id[2] != inode)
            continue;
        bool ok = false;
        const pid_t pid = pid_t(f[4].toLongLong(&ok));
        if (ok && pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM))
            return true;
    }
    return false;
}

// The lock files this process holds. Record locks belong to the process, so two holders in one
// process would not exclude each other, and closing any descriptor of a file drops the process's
// lock on it: every open and close of a lock file happens here, under this mutex.
std::mutex& heldMutex()
{
    static std::mutex m;
    return m;
}

QSet<QString>& heldHere()
{
    static QSet<QString> held;
    return held;
}

} // namespace

QString DeviceLock::folder(QString* error)
{
    const std::string base = userfolders::folder(userfolders::Kind::Runtime);
    if (base.empty()) {
        if (error)
            *error = QStringLiteral("nenhuma pasta do usuário para a trava do SAT");
        return {};
    }
    std::string reason;
    if (!userfolders::makePrivateFolder(base, &reason)) {
        if (error)
            *error = QString::fromLocal8Bit(reason.c_str());
        return {};
    }
    return QFile::decodeName(base.c_str());
}

DeviceLock::DeviceLock(const QString& libraryPath)
{
    // The device is the file, whatever name reaches it: a link, a hard link, another path.
    QString key;
    struct stat64 st {}; // 64-bit numbers in the 32-bit build too
    if (::stat64(QFile::encodeName(libraryPath).constData(), &st) == 0) {
        key = QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    } else {
        const QFileInfo info(libraryPath);
        key = info.canonicalFilePath();
        if (key.isEmpty())
            key = info.absoluteFilePath();
    }
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString dir = folder(&folderError_);
    if (!dir.isEmpty()) {
        path_ = QDir(dir).filePath(QStringLiteral("sat-%1.lock").arg(QString::fromLatin1(digest.left(32))));
        legacyPath_ = QDir(dir).filePath(legacyLockName(libraryPath));
        if (legacyPath_ == path_)
            legacyPath_.clear();
    }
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
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            const std::lock_guard guard(heldMutex());
            if (!heldHere().contains(path_)) {
                std::string reason;
                const int fd = userfolders::openOwnFile(QFile::encodeName(path_).toStdString(), O_RDWR | O_CREAT, &reason);
                if (fd < 0) {
                    if (error)
                        *error = QString::fromLocal8Bit(reason.c_str());
                    return Result::Failed;
                }
                // A record lock, not flock(): a child the library forks does not inherit it, so
                // it ends with this process however long the child lives.
                struct flock whole {};
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                int code = 0;
                if (::fcntl(fd, F_SETLK, &whole) == 0) {
                    const int legacy = takeLegacy(&code);
                    if (legacy != -2) {
                        heldHere().insert(path_);
                        fd_ = fd;
                        legacyFd_ = legacy;
                        return Result::Taken;
                    }
                } else {
                    code = errno;
                }
                ::close(fd); // drops the record lock just taken, if any
                if (code != EACCES && code != EAGAIN && code != EINTR && code != EWOULDBLOCK) {
                    if (error)
                        *error = path_ + QStringLiteral(": ") + systemReason(code);
                    return Result::Failed;
                }
            }
        }
        if (std::chrono::milliseconds(waited.elapsed()) >= wait)
            return Result::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int DeviceLock::takeLegacy(int* code)
{
    if (legacyPath_.isEmpty())
        return -1;
    const int fd = ::open(QFile::encodeName(legacyPath_).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1; // the old version could not have made it either: nothing to meet
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int taken = errno;
        if (taken == EWOULDBLOCK && legacyHolderLives(fd)) {
            ::close(fd);
            *code = EWOULDBLOCK;
            return -2;
        }
        ::close(fd); // an orphan's lock, or flock() unsupported: the record lock serves alone
        return -1;
    }
    return fd;
}

void DeviceLock::release()
{
    if (fd_ < 0)
        return;
    const std::lock_guard guard(heldMutex());
    if (legacyFd_ >= 0) {
        // Unlocked before the close: a child the library forked keeps a copy of the descriptor,
        // and with it the lock, unless the lock itself is let go.
        ::flock(legacyFd_, LOCK_UN);
        ::close(legacyFd_);
        legacyFd_ = -1;
    }
    ::close(fd_); // closing drops the lock
    heldHere().remove(path_);
    fd_ = -1;
}
