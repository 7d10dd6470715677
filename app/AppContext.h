#pragma once

#include "platform/ModalInteraction.h"
#include "satlib/BuildFlavor.h"

#include <QString>
#include <QStringList>

class Clock;
class PasswordVault;

// Where the package puts the guide; empty in a build that is not packaged.
inline QString installedGuidePlace()
{
#if defined(BREVANT_INSTALLED_GUIDE)
    return QStringLiteral(BREVANT_INSTALLED_GUIDE);
#else
    return QString();
#endif
}

inline const QString kApplicationTitle = QStringLiteral("Vorla - Programa de Ativação S@T");

// What the program hands the main window when it builds it; tests hand their own.
struct AppContext {
    QString exeDir;          // the exe folder: where the program lies
    QString filesDir;        // the files the program reads or writes by itself; empty: the exe folder
    QString libraryFile;     // a device library chosen at start: this file only, by its full path
    QStringList libraryDirs; // otherwise the build's library names in these folders; empty: the exe folder
    QString programFile;   // the executable whose version the caption shows
    QString installedGuide = installedGuidePlace(); // the installed guide; empty: not an installed program
    BuildFlavor flavor = BuildFlavor::current();
    ModalInteraction* ui = nullptr;
    Clock* clock = nullptr;
    PasswordVault* vault = nullptr;

    // A box with the application title as its caption.
    void message(const QString& text, ModalInteraction::Icon icon = ModalInteraction::Icon::None) const
    {
        ui->message(kApplicationTitle, text, icon);
    }
};

