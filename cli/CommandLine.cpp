#include "CommandLine.h"

#include "CommandTable.h"
#include "Invocation.h"
#include "Output.h"
#include "StartOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstring>

namespace {

QCommandLineOption parserOption(const CommandOption& option)
{
    return QCommandLineOption(option.names, QString(), option.valueName);
}

} // namespace

bool isCommandLine(int argc, char* argv[])
{
    return argc > 1 && findCommand(QString::fromLocal8Bit(argv[1]));
}

int runCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A reader that went away (a closed pipe) is an error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args = QCoreApplication::arguments();
    const Command& command = *findCommand(args.takeAt(1));

    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addStartOptions(p); // --biblioteca, --simulado, --help, --version: as the window takes them
    p.addOption(parserOption(kEspera));
    if (command.needsCode)
        p.addOption(parserOption(kCodigoArquivo));
    for (const CommandOption& option : command.options)
        p.addOption(parserOption(option));

    Invocation run(command, p);
    const StartParse inicio = parseStartOptions(p, args, QStringLiteral("brevant"));
    if (!inicio.proceed && inicio.toStdErr)
        return run.falha(inicio.text.section(QLatin1Char('\n'), 0, 0)
                         + QStringLiteral(" (brevant %1 --help mostra as opções)").arg(command.name));
    if (!inicio.proceed && p.isSet(QStringLiteral("help"))) {
        escrever(stdout, commandHelp(command));
        return Sucesso;
    }
    if (!inicio.proceed) {
        printStartParse(inicio);
        return Sucesso;
    }
    if (!command.takesArgument && !run.arguments().isEmpty())
        return run.falha(QStringLiteral("Argumento inesperado: \"%1\" (brevant %2 --help mostra as opções)")
                             .arg(run.arguments().first(), command.name));
    const int codigo = command.run(run);
    // What could not be written is no answer, whatever the device said.
    if (erroDeSaida) {
        erro(QStringLiteral("Não foi possível escrever a saída: %1").arg(QString::fromLocal8Bit(std::strerror(erroDeSaida))));
        return SemResposta;
    }
    return codigo;
}
