#pragma once

#include <QString>

class ModalInteraction;

// Writes ConfRede.xml and Parametros.xml with their default contents into the exe folder where
// they are missing. An existing file is never read, checked or replaced. A file that cannot be
// written is reported with `ui.message(caption, ...)`.
void createMissingConfigFiles(const QString& exeDir, ModalInteraction& ui, const QString& caption);
