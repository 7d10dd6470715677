#include "platform/WholeFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void()>& afterCheck()
{
    static std::function<void()> hook;
    return hook;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void say(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d = -1) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int d = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = d;
    }
};

// Every byte, or the system's error: a short write (a full disk) shows as a failure, never as
// success.
int writeAll(int fd, QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// The content's pieces, each written whole: the first failure stops it (0, or the system's error;
// a content that stopped by itself is EIO).
int writeContent(int fd, const FileContent& content)
{
    int code = 0;
    const bool done = content([&](QByteArrayView piece) {
        code = writeAll(fd, piece);
        return code == 0;
    });
    return code != 0 ? code : done ? 0 : EIO;
}

// A folder where someone besides its owner may add, remove or rename a name.
bool othersMayChange(const struct stat& folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The folder of `path` and the name in it, as the kernel sees them: no ".." resolved by hand.
void split(const QByteArray& path, QByteArray* folder, QByteArray* name)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        *folder = QByteArrayLiteral(".");
        *name = path;
    } else {
        *folder = slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
        *name = path.mid(slash + 1);
    }
}

// The target found: its folder open, its name there, and what is there now (when anything is).
struct Target {
    Descriptor folder;
    QByteArray folderPath;
    QByteArray name;
    bool exists = false;
    struct stat file {};
};

// Walks the links of `given` with the rule the kernel applies in sticky folders, made wider: a
// link is followed only when it is the user's own or root's, or lies in a folder no one else may
// change. Otherwise a neighbour's link planted where the user writes (a log in /tmp, a shared
// collector folder) would make the program replace the user's own files. With `refuseLinks`
// (the program's own files) no link is followed at all. Anything at the name but a regular
// file is refused: a device node or a FIFO is never replaced, nor blocked on.
bool findTarget(const QString& given, bool refuseLinks, Target* t, QString* error)
{
    QByteArray path = QFile::encodeName(given);
    for (int hops = 0; hops < 40; ++hops) {
        split(path, &t->folderPath, &t->name);
        const QString shown = QFile::decodeName(path);
        if (t->name.isEmpty() || t->name == "." || t->name == "..") {
            say(error, QStringLiteral("%1 não é um arquivo comum: não foi substituído").arg(shown));
            return false;
        }
        t->folder.reset(::open(t->folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (t->folder.fd < 0) {
            say(error, systemReason(errno));
            return false;
        }
        struct stat st {};
        if (::fstatat(t->folder.fd, t->name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                say(error, systemReason(errno));
                return false;
            }
            t->exists = false;
            return true;
        }
        if (S_ISREG(st.st_mode)) {
            t->exists = true;
            t->file = st;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            say(error, QStringLiteral("%1 não é um arquivo comum: não foi substituído").arg(shown));
            return false;
        }
        if (refuseLinks) {
            say(error, QStringLiteral("%1 é um link simbólico: não foi seguido").arg(shown));
            return false;
        }
        struct stat folder {};
        if (::fstat(t->folder.fd, &folder) != 0) {
            say(error, systemReason(errno));
            return false;
        }
        if (othersMayChange(folder) && st.st_uid != ::geteuid() && st.st_uid != 0) {
            say(error, QStringLiteral("%1 é um link simbólico de outro usuário numa pasta que outros podem alterar: "
                                      "não foi seguido")
                           .arg(shown));
            return false;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(t->folder.fd, t->name.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size()) {
            say(error, systemReason(n < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        link.truncate(n);
        path = link.startsWith('/') ? link : t->folderPath + '/' + link;
    }
    say(error, systemReason(ELOOP));
    return false;
}

// The existing file rewritten where it is: truncated, written, synced. Opened relative to the
// folder without following a link, and only when it is still the file that was checked.
bool writeInPlace(const Target& t, const FileContent& content, QString* error, WholeFileSync sync)
{
    Descriptor file(::openat(t.folder.fd, t.name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        say(error, systemReason(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != t.file.st_dev || st.st_ino != t.file.st_ino) {
        say(error, QStringLiteral("%1 mudou durante a gravação: não foi substituído").arg(QFile::decodeName(t.name)));
        return false;
    }
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
    int code = ::ftruncate(file.fd, 0) == 0 ? writeContent(file.fd, content) : errno;
    if (code == 0 && sync == WholeFileSync::Durable && ::fsync(file.fd) != 0)
        code = errno;
    if (code == 0 && ::close(file.fd) != 0)
        code = errno;
    file.fd = -1;
    if (code != 0) {
        say(error, systemReason(code));
        return false;
    }
    return true;
}

} // namespace

bool writeWholeFile(const QString& given, const QByteArray& bytes, QString* error, WhenNoNewFile whenNoNewFile,
                    WholeFileLinks links, WholeFileSync sync)
{
    return writeWholeFile(given, FileContent([&bytes](const auto& write) { return write(bytes); }), error,
                          whenNoNewFile, links, sync);
}

bool writeWholeFile(const QString& given, const FileContent& content, QString* error, WhenNoNewFile whenNoNewFile,
                    WholeFileLinks links, WholeFileSync sync)
{
    Target t;
    if (!findTarget(given, links == WholeFileLinks::Refuse, &t, error))
        return false;
    if (afterCheck())
        afterCheck()();
    // The new file beside the target, made relative to the folder's descriptor: whatever is put
    // at either name afterwards, the bytes go to this file and the rename puts it at the name.
    QByteArray temporary;
    Descriptor file;
    int code = EEXIST;
    for (int tries = 0; tries < 100 && code == EEXIST; ++tries) {
        temporary = '.' + t.name.left(200) + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 36)
                    + QByteArrayLiteral(".novo");
        // The program's own files are the user's alone; a file the user names keeps the old
        // file's rights (0666 less the umask when there is none).
        const bool own = links == WholeFileLinks::Refuse;
        const mode_t mode = own ? 0600 : t.exists ? (t.file.st_mode & 07777) : 0666;
        file.reset(::openat(t.folder.fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode));
        code = file.fd < 0 ? errno : 0;
        if (code == 0 && t.exists && !own)
            ::fchmod(file.fd, mode);
    }
    if (code != 0) {
        if (whenNoNewFile == WhenNoNewFile::WriteInPlace && t.exists && (code == EACCES || code == EPERM))
            return writeInPlace(t, content, error, sync);
        say(error, systemReason(code));
        return false;
    }
    const bool durable = sync == WholeFileSync::Durable;
    code = writeContent(file.fd, content);
    if (code == 0 && durable && ::fsync(file.fd) != 0)
        code = errno;
    if (code == 0 && ::close(file.fd) != 0)
        code = errno;
    file.fd = -1;
    if (code == 0 && ::renameat(t.folder.fd, temporary.constData(), t.folder.fd, t.name.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlinkat(t.folder.fd, temporary.constData(), 0);
        say(error, systemReason(code));
        return false;
    }
    if (durable)
        ::fsync(t.folder.fd);
    return true;
}

void setWholeFileAfterCheck(std::function<void()> hook)
{
    afterCheck() = std::move(hook);
}
