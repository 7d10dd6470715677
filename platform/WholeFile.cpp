#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte, or false: a short write (a full disk) shows as a failure, never as success.
bool writeAll(QFileDevice& file, QByteArrayView bytes)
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

bool writeContent(QFileDevice& file, const FileContent& content)
{
    return content([&file](QByteArrayView piece) { return writeAll(file, piece); });
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The folder that holds `path`, as the kernel sees it: no ".." resolved by hand.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A folder where anyone may create a name but only its owner may remove it (/tmp and the like).
bool sharedFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
}

// The file `path` names, its links followed here with the rule the kernel applies when it
// follows one for open(): a link in a shared folder is followed only when it is the user's own
// or the folder owner's. Otherwise a neighbour's link planted where the user writes (a log in
// /tmp) would make the program replace the user's own files. Empty, with the reason, when a
// link is refused.
bool followLinks(QByteArray& path, QString* error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true; // a file to make, or one that is there: the writer says what is wrong
        const QByteArray folder = folderOf(path);
        struct stat dir {};
        if (::stat(folder.constData(), &dir) == 0 && sharedFolder(dir) && link.st_uid != ::geteuid()
            && link.st_uid != dir.st_uid) {
            if (error)
                *error = QStringLiteral("%1 é um link simbólico de outro usuário numa pasta aberta a "
                                        "todos: não foi seguido")
                             .arg(QFile::decodeName(path));
            return false;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size()) {
            if (error)
                *error = systemReason(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        target.truncate(n);
        path = target.startsWith('/') ? target : folder + '/' + target;
    }
    if (error)
        *error = systemReason(ELOOP);
    return false;
}

// A new name in a shared folder: made now, as the user's own file, so that no one else can put
// a link of theirs there before the writer opens it. 1: made here; 0: not needed or not
// possible (the writer reports why); -1: someone made it first, look again.
int claimNewName(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 || errno != ENOENT)
        return 0;
    if (::stat(folderOf(path).constData(), &st) != 0 || !sharedFolder(st))
        return 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? -1 : 0;
    ::close(fd);
    return 1;
}

// The existing file rewritten where it is: truncated, written, synced. Links were followed
// before: one that appeared since is not.
bool writeInPlace(const QString& path, const FileContent& content, QString* error)
{
    QFile file;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemReason(errno);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeContent(file, content)) {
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

bool replaceWholeFile(const QString& path, const FileContent& content, QString* error, WhenNoNewFile whenNoNewFile)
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
            return writeInPlace(path, content, error);
        return failed();
    }
    if (!writeContent(file, content))
        return failed();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool writeWholeFile(const QString& given, const QByteArray& bytes, QString* error, WhenNoNewFile whenNoNewFile)
{
    return writeWholeFile(given, FileContent([&bytes](const auto& write) { return write(bytes); }), error, whenNoNewFile);
}

bool writeWholeFile(const QString& given, const FileContent& content, QString* error, WhenNoNewFile whenNoNewFile)
{
    QByteArray target;
    int claimed = -1;
    for (int tries = 0; claimed < 0 && tries < 3; ++tries) {
        target = QFile::encodeName(given);
        if (!followLinks(target, error))
            return false;
        claimed = claimNewName(target);
    }
    if (claimed < 0) {
        if (error)
            *error = systemReason(EEXIST);
        return false;
    }
    const QString path = QFile::decodeName(target);
    const bool ok = replaceWholeFile(path, content, error, whenNoNewFile);
    if (!ok && claimed == 1)
        ::unlink(target.constData());
    return ok;
}
