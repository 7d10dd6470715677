#pragma once

#include "app/AppContext.h"
#include "app/MainWindow.h"

#include <QString>

#include <memory>

class ModalInteraction;
struct StartOptions;

// Start-up after the application object exists: the configuration check, the parameters, the
// device library found (and loaded on a thread of its own while the window is built), the main
// window with its dialogs, then the window's preparation: the caption with the program's
// version, the library loaded and its version shown, the home page.
std::unique_ptr<MainWindow> startProgram(const AppContext& context);

// Start-up as the command line asks: the folder for the program's files, the device library,
// then the start-up above. Nothing, after telling the user, when the library named at start does
// not load or the user's data folder cannot be made; nothing is written then.
std::unique_ptr<MainWindow> startProgram(AppContext context, const StartOptions& options, const QString& dataDir);

// The library load error ("Erro!"), with the full path of the file.
void showLoadError(ModalInteraction& ui, const QString& fullPath);
