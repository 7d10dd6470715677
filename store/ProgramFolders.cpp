#include "store/ProgramFolders.h"

#include "platform/UserFolders.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <unistd.h>

namespace {

const QString kParameterFileName = QStringLiteral("Parametros.xml");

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
    return QFile::decodeName(userfolders::folder(userfolders::Kind::Data).c_str());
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
    } else if (dataDir.isEmpty()) {
        folders.libraryDirs = {folders.exeDir}; // no folder of the user's: prepareProgramFolders says so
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
    if (dir.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nenhuma pasta do usuário para os arquivos do programa: $XDG_DATA_HOME e $HOME "
                                    "não são do usuário.");
        return false;
    }
    // Made the user's alone; one that is there already is left as its owner set it.
    std::string notMade;
    const bool made = QFileInfo::exists(dir) || userfolders::makePrivateFolder(QFile::encodeName(dir).toStdString(), &notMade);
    if (!made || !QFileInfo(dir).isDir() || !writableByMe(dir)) {
        if (error) {
            const QString reason = !made ? QString::fromLocal8Bit(notMade.c_str()) : QStringLiteral("sem permissão de escrita");
            *error = QStringLiteral("Não foi possível criar a pasta dos arquivos do programa \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(dir), reason);
        }
        return false;
    }
    const QString target = QDir(dir).filePath(kParameterFileName);
    const QString source = QDir(folders.exeDir).filePath(kParameterFileName);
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

LibraryLocation libraryToLoad(const StartOptions& options, const ProgramFolders& folders, const QStringList& names)
{
    if (options.simulated)
        return locateLibrary(simulatedDevicePath(folders.exeDir), {}, {});
    return locateLibrary(options.library, folders.libraryDirs, names);
}
