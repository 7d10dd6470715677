/*
 * Stands between the parsed command line and the command bodies: it gives them their options,
 * reports failures in the form the command calls for, and prepares the device. The way to the
 * device is open, which checks that the command may act, reads the activation code if the command
 * needs one, then finds and loads the library, stopping at the first step that fails with the
 * reason reported. The parameter store is separate: it is opened on first use, and saveStore
 * writes its changes.
 */
#include "cli/Invocation.h"

#include "satlib/BuildFlavor.h"
#include "cli/ActivationCode.h"
#include "satlib/LibraryLocation.h"
#include "cli/Output.h"
#include "store/ProgramFolders.h"
#include "satlib/StartOptions.h"
#include "device/DeviceRules.h"
#include "store/ParameterStore.h"
#include "store/ParameterFileFormat.h"
#include "platform/PasswordVault.h"
#include "platform/Terminal.h"
#include "platform/WholeFile.h"
#include "device/Text.h"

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

// The parser treats the names of an option as one, so asking for the first also finds the others:
// "-o" counts when "saida" is asked for, and the reverse.
bool Invocation::isSet(const CommandOption& option) const
{
    return p_.isSet(option.names.first());
}

QString Invocation::value(const CommandOption& option) const
{
    return p_.value(option.names.first());
}

// Keeps an option that was not given apart from one given an empty value, which fileOption relies
// on to refuse an empty name.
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
    // The command's own options are searched first, because the parser warns when asked about an
    // option it was not told of. The names are compared, so an option with the same names but its
    // own help text counts too.
    for (const CommandOption& option : command_.options)
        if (option.names == kJson.names)
            return isSet(kJson);
    return false;
}

// Gives NoAnswer in each form, so a caller can report and return in one statement. Kept failures
// come first and print nothing; then the monitoring form, which writes to standard output alone;
// otherwise the reason goes to standard error, with a JSON object on standard output if asked for.
int Invocation::fail(const QString& reason) const
{
    if (keptFailures_) {
        keptFailures_->append(reason);
        return NoAnswer;
    }
    if (command_.monitoringLine) {
        if (json())
            out().text(stdout, checkJson(unknownResult(reason)));
        else
            out().line(unknownResult(reason).line);
        return NoAnswer;
    }
    out().error(reason);
    if (json())
        out().text(stdout,
                   safeJson(QJsonDocument(QJsonObject{{QStringLiteral("saida"), NoAnswer},
                                                      {QStringLiteral("erro"), printable(reason)}})
                                .toJson(QJsonDocument::Indented)));
    return NoAnswer;
}

bool Invocation::fileOption(const CommandOption& option, std::optional<QString>* path)
{
    *path = optional(option);
    // An absent option is fine and leaves the path as nothing; only a name given as empty is
    // refused.
    if (*path && (*path)->isEmpty()) {
        fail(kNoFileName);
        return false;
    }
    return true;
}

bool Invocation::mayAct() const
{
    // The order of the tests matters: --sim is looked up only for commands that change the device,
    // which are the ones that take it.
    if (command_.changesDevice && !isSet(kYes) && !Terminal::standardInputIsTerminal()) {
        fail(QStringLiteral("Nada foi enviado ao SAT: sem um terminal para confirmar, brevant %1 só age com --sim.")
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
        // The emergency request changes the environment variable and the texts, while the code
        // file option is the same for both. The code is read before the device is made, so the
        // time spent typing does not use up the wait budget.
        const Secret secret =
            readSecret({request.emergency ? kEmergencyCodeVariable : kActivationCodeVariable, optional(kCodeFile),
                        QStringLiteral("codigo-arquivo"),
                        request.emergency ? QStringLiteral("Código de ativação de emergência não informado")
                                          : QStringLiteral("Código de ativação não informado"),
                        request.emergency ? "Código de ativação de emergência do SAT: " : "Código de ativação do SAT: ",
                        request.twice ? "Digite novamente o código de ativação: " : QByteArray()});
        if (!secret.text) {
            fail(secret.error);
            return false;
        }
        std::optional<QString> code = trimBlanks(*secret.text);
        if (request.twice) {
            // A code typed twice is checked against its confirmation here, and the length rule
            // below is then not applied.
            if (const std::optional<QString> refusal = activationCodeRefusal(*secret.text, secret.confirmation)) {
                fail(*refusal);
                return false;
            }
        } else if (request.lengthRule) {
            code = activationCode(*secret.text);
        }
        // Only the length rule can leave the code empty, hence the message about a short one.
        if (!code) {
            fail(kShortCodeMessage);
            return false;
        }
        code_ = ansi(*code);
    }
    QString reason;
    if (!prepareDevice(&reason)) {
        fail(reason);
        return false;
    }
    return true;
}

bool Invocation::prepareDevice(QString* reason)
{
    std::chrono::milliseconds ms = kDefaultLockWait;
    if (isSet(kWait)) {
        bool ok = false;
        const double s = value(kWait).toDouble(&ok);
        // The limit is one day in seconds, 24 x 3600 = 86400. A value of 0 is allowed and means no
        // waiting; "nan" and "inf" read as numbers and are refused by isfinite.
        if (!ok || !std::isfinite(s) || s < 0 || s > 86400) {
            *reason = QStringLiteral("Valor inválido para --espera: \"%1\" (segundos).").arg(value(kWait));
            return false;
        }
        // Seconds become whole milliseconds with the rest cut off: 1.5 gives 1500, and 0.0019
        // gives 1.
        ms = std::chrono::milliseconds(qint64(s * 1000));
    }
    // The wait budget starts running here, so finding and loading the library already count
    // against it.
    device_ = std::make_unique<Device>(ms);
    // The library the window would load; the command line writes no files of its own, so
    // the folders are only looked at.
    const ProgramFolders folders = chooseProgramFolders(QCoreApplication::applicationDirPath());
    const LibraryLocation local = libraryToLoad(readStartOptions(p_), folders, BuildFlavor::current().libraryFiles);
    if (local.path.isEmpty()) {
        QStringList searchedPlaces;
        for (const QString& folder : local.searched)
            searchedPlaces << QDir::toNativeSeparators(folder);
        *reason = QStringLiteral("Biblioteca do SAT não encontrada em %1 (%2).")
                      .arg(searchedPlaces.join(QStringLiteral(", ")),
                           BuildFlavor::current().libraryFiles.join(QStringLiteral(", ")));
        return false;
    }
    // The waiting note is for a person watching a terminal; a script's log gets none.
    device_->setShowWait(command_.longCall && ::isatty(STDERR_FILENO) == 1);
    return device_->loadLibrary(local.path, reason);
}

bool Invocation::confirm(const QString& question)
{
    if (isSet(kYes))
        return true;
    // The question goes to standard error, so that standard output holds only the command's
    // result.
    out().text(stderr, printable(question) + QStringLiteral(" [s/N] "));
    QByteArray line;
    for (;;) {
        char c = 0;
        // Reads one byte at a time, so nothing after the line break is taken from standard input.
        // A read interrupted by a signal is tried again; end of input or an error ends the line,
        // and what was typed so far is the answer.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        line += c;
    }
    // Blanks and case are ignored, so " Sim " is a yes. An empty line is a no, as the capital N in
    // the prompt says.
    const QString answer = trimBlanks(QString::fromLocal8Bit(line)).toLower();
    if (answer == QLatin1String("s") || answer == QLatin1String("sim"))
        return true;
    out().error(QStringLiteral("Nada foi enviado ao SAT."));
    return false;
}

// Opens the store on the first call and gives the same one afterwards. The invocation keeps
// ownership, and null means the failure was already reported.
ParameterStore* Invocation::store()
{
    if (store_)
        return store_.get();
    const ProgramFolders folders = chooseProgramFolders(QCoreApplication::applicationDirPath());
    QString reason;
    if (!prepareProgramFolders(folders, &reason)) {
        fail(reason);
        return nullptr;
    }
    const QString path = QDir(folders.filesDir).filePath(QStringLiteral("Parametros.xml"));
    // The window would write the default file at its start; the values stored here go into it.
    if (!QFileInfo::exists(path))
        writeWholeFile(path, ParameterFileFormat::defaultParameterFile());
    vault_ = std::make_unique<SodiumPasswordVault>(SodiumPasswordVault::defaultKeyFile());
    // Held in a local until open succeeds. If reading fails, store_ stays null, so saveStore
    // writes nothing and a later call tries again instead of giving out an unread store.
    auto store = std::make_unique<ParameterStore>(path, *vault_);
    try {
        store->open();
    } catch (const StoreReadError& e) {
        fail(QStringLiteral("Erro ao ler o arquivo de configuração \"Parametros.xml\": %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
    store_ = std::move(store);
    return store_.get();
}

void Invocation::saveStore()
{
    // A command that never opened the store has nothing to save.
    if (!store_)
        return;
    // Problems in saving are printed but not returned, so they do not change the exit code here.
    for (const QString& message : store_->saveIfNeeded())
        out().error(message);
}
