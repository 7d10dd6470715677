#pragma once

#include <QString>
#include <QStringList>

// Which device library file a run loads. Always a full path: the system's library search path
// is never consulted, so a stray library elsewhere on the machine is never picked up.
struct LibraryLocation {
    QString path;         // absolute path of the file to load; empty when none was found
    QStringList searched; // the folders looked in, in order, for the "not found" message
};

// The simulated device shipped with the program, by its place relative to the exe folder
// (the same in the build folder and in an installed program).
QString simulatedDevicePath(const QString& exeDir);

// `explicitPath` when given: that file, made absolute, whether or not it exists (its load error
// then names it). Otherwise the first of `names` that is a file, in each of `dirs` in turn; a
// folder bearing a library's name is skipped.
LibraryLocation locateLibrary(const QString& explicitPath, const QStringList& dirs, const QStringList& names);
