#include "ProgramFolders.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

const QString kParametros = QStringLiteral("Parametros.xml");

// The kernel's own answer for this user (read-only mounts, ACLs and all).
bool writableByMe(const QString& dir)
{
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// A packaged program lies in a folder of the system, which root may write: its files are the
// user's whoever runs it. The package build says so; a build folder keeps the rule above.
#if defined(BREVANT_PACKAGED)
constexpr bool kPackaged = true;
#else
constexpr bool kPackaged = false;
#endif

} // namespace

QString userDataDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rule: a relative value is invalid and ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/brevant"));
}

ProgramFolders chooseProgramFolders(const QString& exeDir, const QString& dataDir)
{
    return chooseProgramFolders(exeDir, dataDir, !kPackaged && writableByMe(exeDir));
}

ProgramFolders chooseProgramFolders(const QString& exeDir, const QString& dataDir, bool exeDirWritable)
{
    ProgramFolders folders;
    folders.exeDir = QDir::cleanPath(exeDir);
    if (exeDirWritable) {
        folders.filesDir = folders.exeDir;
        folders.libraryDirs = {folders.exeDir};
    } else {
        folders.filesDir = QDir::cleanPath(dataDir);
        folders.libraryDirs = {folders.exeDir, folders.filesDir};
    }
    return folders;
}

bool prepareProgramFolders(const ProgramFolders& folders, QString* error)
{
    if (folders.filesDir == folders.exeDir)
        return true;
    const QString dir = folders.filesDir;
    std::error_code ec;
    std::filesystem::create_directories(QFile::encodeName(dir).toStdString(), ec);
    if (ec || !QFileInfo(dir).isDir() || !writableByMe(dir)) {
        if (error) {
            const QString reason = ec ? QString::fromLocal8Bit(ec.message().c_str()) : QStringLiteral("sem permissão de escrita");
            *error = QStringLiteral("Não foi possível criar a pasta dos arquivos do programa \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(dir), reason);
        }
        return false;
    }
    const QString target = QDir(dir).filePath(kParametros);
    const QString source = QDir(folders.exeDir).filePath(kParametros);
    if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
        return true;
    QFile in(source);
    QString reason;
    if (!in.open(QIODevice::ReadOnly))
        reason = in.errorString();
    else if (const QByteArray bytes = in.readAll(); in.error() != QFile::NoError)
        reason = in.errorString();
    else if (writeWholeFile(target, bytes, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Não foi possível copiar \"%1\" para \"%2\": %3")
                     .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target), reason);
    return false;
}
