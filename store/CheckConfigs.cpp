#include "store/CheckConfigs.h"

#include "store/ParameterFileFormat.h"
#include "platform/WholeFile.h"

#include "platform/ModalInteraction.h"

#include <QDir>
#include <QFileInfo>

namespace {

// True when the file is there afterwards, whether it was already or has just been written.
bool ensureFile(const QString& path, const QByteArray& contents)
{
    // A folder of that name is not the file: writing fails and the user is told.
    if (QFileInfo(path).isFile())
        return true;
    return writeWholeFile(path, contents);
}

} // namespace

void createMissingConfigFiles(const QString& exeDir, ModalInteraction& ui, const QString& caption)
{
    const QDir dir(exeDir);
    if (!ensureFile(dir.filePath(QStringLiteral("ConfRede.xml")), ParameterFileFormat::defaultConfRede())) {
        ui.message(caption, QStringLiteral("Não foi possível criar o arquivo de configuração \"ConfRede.xml\"!"));
        return;
    }
    if (!ensureFile(dir.filePath(QStringLiteral("Parametros.xml")), ParameterFileFormat::defaultParameterFile()))
        ui.message(caption, QStringLiteral("Não foi possível criar o arquivo de configuração \"Parametros.xml\"!"));
}
