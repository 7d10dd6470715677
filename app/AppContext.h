#pragma once

#include "BuildFlavor.h"

#include <QString>

class Clock;
class ModalInteraction;
class PasswordVault;

// What the program hands the main window when it builds it; tests hand their own.
struct AppContext {
    QString exeDir;        // the exe folder: every file the program reads or writes by itself
    QString programFile;   // the executable whose version the caption shows
    BuildFlavor flavor = BuildFlavor::current();
    ModalInteraction* ui = nullptr;
    Clock* clock = nullptr;
    PasswordVault* vault = nullptr;
};

inline const QString kApplicationTitle = QStringLiteral("Vorla - Programa de Ativação S@T");
