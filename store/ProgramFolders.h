#pragma once

#include "satlib/LibraryLocation.h"
#include "satlib/StartOptions.h"

#include <QString>
#include <QStringList>

// The one start-up decision about where the program keeps its own files. A writable exe folder
// (the build folder, a copied folder) keeps them beside the program, as always; an exe folder
// the user cannot write (an installed program) sends them to the user's data folder, and so
// does a packaged program whoever runs it. Everything
// after start-up receives these folders and never asks why they are what they are.
struct ProgramFolders {
    QString exeDir;          // where the program lies, with what ships beside it
    QString filesDir;        // Parametros.xml, ConfRede.xml, CFe.xml
    QStringList libraryDirs; // where the device library's names are looked for, in order
};

// $XDG_DATA_HOME/brevant, else ~/.local/share/brevant, else under the home of the user's account:
// the first whose nearest existing part is the effective user's (root with a user's HOME gets
// root's own). Empty when none is.
QString userDataDir();

// Decides the folders, touching nothing. `dataDir` is the user's data folder for this program.
ProgramFolders chooseProgramFolders(const QString& exeDir, const QString& dataDir = userDataDir());
// The same decision with the exe folder's writability given (what the one above asks the system).
ProgramFolders chooseProgramFolders(const QString& exeDir, const QString& dataDir, bool exeDirWritable);

// Makes the files folder ready when it is not the exe folder: creates it, and copies the exe
// folder's Parametros.xml (an administrator's defaults) there when it has none. False, with a
// message for the user in *error, when the folder cannot be made or the copy fails.
bool prepareProgramFolders(const ProgramFolders& folders, QString* error);

// The device library this run loads: the --biblioteca file, the simulated device, or the
// first of `names` in the folders' library folders.
LibraryLocation libraryToLoad(const StartOptions& options, const ProgramFolders& folders, const QStringList& names);
