/*
 * Turns an explicit path, or a list of folders and file names, into the absolute path of the
 * library to load.
 */
#include "satlib/LibraryLocation.h"

#include <QDir>
#include <QFileInfo>

QString simulatedDevicePath(const QString& exeDir)
{
    return QDir(exeDir).absoluteFilePath(QStringLiteral("emulator/libsat_emulator.so"));
}

LibraryLocation locateLibrary(const QString& explicitPath, const QStringList& dirs, const QStringList& names)
{
    LibraryLocation location;
    if (!explicitPath.isEmpty()) {
        // A bare name must not reach the loader: it would search the system's folders.
        location.path = QFileInfo(explicitPath).absoluteFilePath();
        return location;
    }
    for (const QString& dir : dirs) {
        // Noted before the names are tried, so after a hit the list ends with the folder that
        // matched; an explicit path leaves it empty.
        location.searched << QDir::cleanPath(dir);
        for (const QString& name : names) {
            const QFileInfo file(QDir(dir).filePath(name));
            if (file.isFile()) {
                location.path = file.absoluteFilePath();
                return location;
            }
        }
    }
    return location;
}
