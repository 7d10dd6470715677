#include "platform/DynamicLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's private group (named as the user, no other member): its write right is the
// user's own, as a umask of 002 gives every file on such systems.
bool privateGroup(gid_t gid)
{
    const struct passwd* pw = ::getpwuid(::geteuid());
    if (!pw || pw->pw_gid != gid)
        return false;
    const std::string user = pw->pw_name;
    const struct group* gr = ::getgrgid(gid);
    if (!gr || user != gr->gr_name)
        return false;
    for (char** member = gr->gr_mem; member && *member; ++member) {
        if (user != *member)
            return false;
    }
    return true;
}

// One part of the chain: the file or folder at `path` itself (a link is not followed here).
bool trustedPart(const QByteArray& path, bool folder, QString* reason)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return true; // what is missing is the loader's to report
    const QString name = QFile::decodeName(path);
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        if (reason)
            *reason = folder ? QStringLiteral("a pasta %1 pertence a outro usuário").arg(name)
                             : QStringLiteral("o arquivo %1 pertence a outro usuário").arg(name);
        return false;
    }
    if (S_ISLNK(st.st_mode))
        return true; // a link's own mode means nothing; what it names is checked
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    const bool groupWrite = (st.st_mode & S_IWGRP) != 0 && !privateGroup(st.st_gid);
    if (othersWrite || groupWrite) {
        if (reason)
            *reason = folder ? QStringLiteral("a pasta %1 pode ser alterada por outros usuários").arg(name)
                             : QStringLiteral("o arquivo %1 pode ser alterado por outros usuários").arg(name);
        return false;
    }
    return true;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace

bool DynamicLibrary::trusted(const QString& fullPath, QString* reason)
{
    const QByteArray given = QFile::encodeName(QFileInfo(fullPath).absoluteFilePath());
    if (!trustedPart(folderOf(given), true, reason) || !trustedPart(given, false, reason))
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(given.constData(), resolved))
        return true; // nothing there: the loader says so
    const QByteArray real(resolved);
    if (real == given)
        return true;
    return trustedPart(folderOf(real), true, reason) && trustedPart(real, false, reason);
}

void* DynamicLibrary::load(const QString& fullPath, QString* error)
{
    QString reason;
    if (!trusted(fullPath, &reason)) {
        if (error)
            *error = reason + QStringLiteral(": não foi carregada");
        return nullptr;
    }
    // The file that was checked, by its real path: a link swapped after the check changes
    // nothing. Always a path with a folder, so the loader never searches the system's folders.
    QByteArray path = QFile::encodeName(QFileInfo(fullPath).absoluteFilePath());
    if (char resolved[PATH_MAX]; ::realpath(path.constData(), resolved))
        path = resolved;
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error)
        *error = QString::fromLocal8Bit(dlerror());
    return handle;
}

void* DynamicLibrary::loadSystem(const char* soname)
{
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibrary::resolve(void* handle, const char* name)
{
    return handle ? dlsym(handle, name) : nullptr;
}

void LibraryPreload::start(const QString& fullPath)
{
    wait();
    // Never closed: the program's own load takes the library from here, and nothing unloads it.
    thread_ = std::thread([fullPath] { (void)DynamicLibrary::load(fullPath); });
}

void LibraryPreload::wait()
{
    if (thread_.joinable())
        thread_.join();
}
