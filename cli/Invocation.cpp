#include "Invocation.h"

#include "BuildFlavor.h"
#include "CodigoAtivacao.h"
#include "LibraryLocation.h"
#include "Output.h"
#include "ProgramFolders.h"
#include "StartOptions.h"
#include "Text.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cmath>
#include <QDir>

Invocation::Invocation(const Command& command, const QCommandLineParser& parser) : command_(command), p_(parser) {}

Invocation::~Invocation() = default;

bool Invocation::isSet(const CommandOption& option) const
{
    return p_.isSet(option.names.first());
}

QString Invocation::value(const CommandOption& option) const
{
    return p_.value(option.names.first());
}

std::optional<QString> Invocation::optional(const CommandOption& option) const
{
    return isSet(option) ? std::optional<QString>(value(option)) : std::nullopt;
}

QStringList Invocation::arguments() const
{
    return p_.positionalArguments();
}

int Invocation::falha(const QString& motivo) const
{
    if (keptFailures_)
        keptFailures_->append(motivo);
    else if (command_.monitoringLine)
        saida(desconhecido(motivo).linha);
    else
        erro(motivo);
    return SemResposta;
}

bool Invocation::open()
{
    if (command_.needsCode) {
        const CodigoAtivacao lido = obterCodigoAtivacao(optional(kCodigoArquivo));
        if (!lido.codigo) {
            falha(lido.erro);
            return false;
        }
        codigo_ = ansi(*lido.codigo);
    }
    QString motivo;
    if (!prepararDevice(&motivo)) {
        falha(motivo);
        return false;
    }
    return true;
}

bool Invocation::prepararDevice(QString* motivo)
{
    std::chrono::milliseconds ms = kEsperaPadrao;
    if (isSet(kEspera)) {
        bool ok = false;
        const double s = value(kEspera).toDouble(&ok);
        if (!ok || !std::isfinite(s) || s < 0 || s > 86400) {
            *motivo = QStringLiteral("Valor inválido para --espera: \"%1\" (segundos).").arg(value(kEspera));
            return false;
        }
        ms = std::chrono::milliseconds(qint64(s * 1000));
    }
    device_ = std::make_unique<Device>(ms);
    // The library the window would load; the command line writes no files of its own, so
    // the folders are only looked at.
    const ProgramFolders pastas = chooseProgramFolders(QCoreApplication::applicationDirPath());
    const LibraryLocation local = libraryToLoad(readStartOptions(p_), pastas, BuildFlavor::current().libraryFiles);
    if (local.path.isEmpty()) {
        QStringList lugares;
        for (const QString& pasta : local.searched)
            lugares << QDir::toNativeSeparators(pasta);
        *motivo = QStringLiteral("Biblioteca do SAT não encontrada em %1 (%2).")
                      .arg(lugares.join(QStringLiteral(", ")),
                           BuildFlavor::current().libraryFiles.join(QStringLiteral(", ")));
        return false;
    }
    return device_->abrir(local.path, motivo);
}
