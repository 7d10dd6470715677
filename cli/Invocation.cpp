#include "Invocation.h"

#include "BuildFlavor.h"
#include "CodigoAtivacao.h"
#include "LibraryLocation.h"
#include "Output.h"
#include "ProgramFolders.h"
#include "StartOptions.h"
#include "DeviceRules.h"
#include "ParameterStore.h"
#include "ParametrosFormat.h"
#include "PasswordVault.h"
#include "Terminal.h"
#include "WholeFile.h"
#include "Text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <QDir>
#include <QFileInfo>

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

bool Invocation::json() const
{
    for (const CommandOption& option : command_.options)
        if (option.names == kJson.names)
            return isSet(kJson);
    return false;
}

int Invocation::falha(const QString& motivo) const
{
    if (keptFailures_) {
        keptFailures_->append(motivo);
        return SemResposta;
    }
    if (command_.monitoringLine) {
        if (json())
            escrever(stdout, verificacaoJson(desconhecido(motivo)));
        else
            saida(desconhecido(motivo).linha);
        return SemResposta;
    }
    erro(motivo);
    if (json())
        escrever(stdout, jsonSeguro(QJsonDocument(QJsonObject{{QStringLiteral("saida"), SemResposta},
                                                              {QStringLiteral("erro"), printable(motivo)}})
                                        .toJson(QJsonDocument::Indented)));
    return SemResposta;
}

bool Invocation::mayAct() const
{
    if (command_.changesDevice && !isSet(kSim) && !Terminal::standardInputIsTerminal()) {
        falha(QStringLiteral("Nada foi enviado ao SAT: sem um terminal para confirmar, brevant %1 só age com --sim.")
                  .arg(command_.name));
        return false;
    }
    return true;
}

bool Invocation::open(const CodeRequest& request)
{
    if (!mayAct())
        return false;
    if (command_.needsCode) {
        const Secret lido =
            readSecret({request.emergency ? kVariavelEmergencia : kVariavelCodigo, optional(kCodigoArquivo),
                        QStringLiteral("codigo-arquivo"),
                        request.emergency ? QStringLiteral("Código de ativação de emergência não informado")
                                          : QStringLiteral("Código de ativação não informado"),
                        request.emergency ? "Código de ativação de emergência do SAT: " : "Código de ativação do SAT: ",
                        request.twice ? "Digite novamente o código de ativação: " : QByteArray()});
        if (!lido.text) {
            falha(lido.error);
            return false;
        }
        std::optional<QString> codigo = trimBlanks(*lido.text);
        if (request.twice) {
            if (const std::optional<QString> recusa = activationCodeRefusal(*lido.text, lido.confirmation)) {
                falha(*recusa);
                return false;
            }
        } else if (request.lengthRule) {
            codigo = activationCode(*lido.text);
        }
        if (!codigo) {
            falha(kCodigoCurto);
            return false;
        }
        codigo_ = ansi(*codigo);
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
    // The waiting note is for a person watching a terminal; a script's log gets none.
    device_->mostrarEspera(command_.longCall && ::isatty(STDERR_FILENO) == 1);
    return device_->abrir(local.path, motivo);
}

bool Invocation::confirm(const QString& question)
{
    if (isSet(kSim))
        return true;
    escrever(stderr, printable(question) + QStringLiteral(" [s/N] "));
    QByteArray line;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        line += c;
    }
    const QString answer = trimBlanks(QString::fromLocal8Bit(line)).toLower();
    if (answer == QLatin1String("s") || answer == QLatin1String("sim"))
        return true;
    erro(QStringLiteral("Nada foi enviado ao SAT."));
    return false;
}

ParameterStore* Invocation::store()
{
    if (store_)
        return store_.get();
    const ProgramFolders pastas = chooseProgramFolders(QCoreApplication::applicationDirPath());
    QString motivo;
    if (!prepareProgramFolders(pastas, &motivo)) {
        falha(motivo);
        return nullptr;
    }
    const QString arquivo = QDir(pastas.filesDir).filePath(QStringLiteral("Parametros.xml"));
    // The window would write the default file at its start; the values stored here go into it.
    if (!QFileInfo::exists(arquivo))
        writeWholeFile(arquivo, ParametrosFormat::defaultParametros());
    vault_ = std::make_unique<SodiumPasswordVault>(SodiumPasswordVault::defaultKeyFile());
    auto store = std::make_unique<ParameterStore>(arquivo, *vault_);
    try {
        store->Open();
    } catch (const StoreReadError& e) {
        falha(QStringLiteral("Erro ao ler o arquivo de configuração \"Parametros.xml\": %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
    store_ = std::move(store);
    return store_.get();
}

void Invocation::saveStore()
{
    if (!store_)
        return;
    for (const QString& mensagem : store_->SaveIfNeeded())
        erro(mensagem);
}
