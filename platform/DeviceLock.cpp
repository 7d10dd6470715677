#include "DeviceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString systemReason(int code = errno)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A folder that exists as a folder (not a link to one) and belongs to this user alone: theirs,
// and no one else may add or remove a name in it.
bool privateFolder(const QString& path, bool requireNoOthers, QString* error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *error = path + QStringLiteral(": ") + systemReason();
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (requireNoOthers && (st.st_mode & 022) != 0)) {
        *error = QStringLiteral("a pasta %1 não é só do usuário").arg(path);
        return false;
    }
    return true;
}

// True when the nearest part of `path` that exists is this user's: a folder made there is made
// in the user's own tree (root run with another user's HOME must not leave its folders there).
bool insideOwnTree(const QString& path)
{
    QString part = QDir::cleanPath(path);
    for (;;) {
        struct stat st {};
        if (::lstat(QFile::encodeName(part).constData(), &st) == 0)
            return st.st_uid == ::geteuid();
        const QString up = QFileInfo(part).path();
        if (up == part)
            return false;
        part = up;
    }
}

// The user's state folder for this program: $XDG_STATE_HOME/brevant, or ~/.local/state/brevant;
// the home of the user's account when the environment's is someone else's.
QString stateFolder()
{
    QStringList bases;
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(xdg))
        bases << xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        bases << home + QStringLiteral("/.local/state");
    if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        bases << QFile::decodeName(pw->pw_dir) + QStringLiteral("/.local/state");
    for (const QString& base : bases) {
        if (insideOwnTree(base))
            return QDir::cleanPath(base + QStringLiteral("/brevant"));
    }
    return {};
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
    QString reason;
    QString base;
    // One place per user whatever the environment says: the runtime folder when it is the
    // user's, else the system's runtime folder of the user (a run from cron, sudo or a
    // monitoring agent must meet the window there), else the user's state folder, which no one
    // else can take. A runtime folder that is someone else's is passed over, never used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString system = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (QDir::isAbsolutePath(runtime) && privateFolder(runtime, false, &reason))
        base = QDir(runtime).filePath(QStringLiteral("brevant"));
    else if (privateFolder(system, false, &reason))
        base = system + QStringLiteral("/brevant");
    else
        base = stateFolder();
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("nenhuma pasta do usuário para a trava do SAT");
        return {};
    }
    const QString parent = QFileInfo(base).path();
    if (!QDir().mkpath(parent) && !QFileInfo(parent).isDir()) {
        if (error)
            *error = parent + QStringLiteral(": ") + systemReason();
        return {};
    }
    if (::mkdir(QFile::encodeName(base).constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = base + QStringLiteral(": ") + systemReason();
        return {};
    }
    if (!privateFolder(base, true, &reason)) {
        if (error)
            *error = reason;
        return {};
    }
    return base;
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
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            const std::lock_guard guard(heldMutex());
            if (!heldHere().contains(path_)) {
                const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                                      0600);
                if (fd < 0) {
                    if (error)
                        *error = path_ + QStringLiteral(": ") + systemReason();
                    return Result::Failed;
                }
                // A record lock, not flock(): a child the library forks does not inherit it, so
                // it ends with this process however long the child lives.
                struct flock whole {};
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                if (::fcntl(fd, F_SETLK, &whole) == 0) {
                    heldHere().insert(path_);
                    fd_ = fd;
                    return Result::Taken;
                }
                const int code = errno;
                ::close(fd); // this process holds no lock on the file: closing drops nothing
                if (code != EACCES && code != EAGAIN && code != EINTR) {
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

void DeviceLock::release()
{
    if (fd_ < 0)
        return;
    const std::lock_guard guard(heldMutex());
    ::close(fd_); // closing drops the lock
    heldHere().remove(path_);
    fd_ = -1;
}
