/*
 * Decides what the program's arguments ask for and runs a command without a window. When
 * isCommandLine() finds a command as the first argument, runCommandLine() builds a parser with the
 * options that command takes, parses, and calls the command's function through an Invocation.
 * Otherwise parseWindowArguments() handles the window's options, the help word and stray words.
 * Both paths share parseStartOptions(), but put this program's own help in place of the parser's.
 */
#include "cli/CommandLine.h"

#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "platform/QtTranslations.h"
#include "satlib/StartOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstring>

namespace {

QCommandLineOption parserOption(const CommandOption& option)
{
    // The description stays empty because the help is written by commandHelp() and programHelp(),
    // not by the parser.
    return QCommandLineOption(option.names, QString(), option.valueName);
}

// A refusal, the command `word` most likely meant, and the program's help.
StartParse refused(const QString& error, const QString& word)
{
    QString text = error + QLatin1Char('\n');
    // The closest name equals the word when a real command stands in the wrong place, as in
    // "brevant --simulado status": only the first argument is looked at as a command. "STATUS"
    // differs from "status" by case and gets the suggestion instead.
    const QString closest = closestCommand(word);
    if (!closest.isEmpty() && closest == word)
        text += QStringLiteral("Um comando vem logo depois de brevant: brevant %1\n").arg(word);
    else if (!closest.isEmpty())
        text += QStringLiteral("Você quis dizer: %1?\n").arg(closest);
    return StartParse{false, 2, text + QLatin1Char('\n') + programHelp(), true};
}

} // namespace

StartParse parseWindowArguments(QCommandLineParser& parser, const QStringList& arguments)
{
    if (arguments.size() > 1 && arguments.at(1) == kHelpWord) {
        if (arguments.size() == 2)
            return StartParse{false, 0, programHelp(), false};
        const QString& name = arguments.at(2);
        const Command* command = findCommand(name);
        if (!command)
            return refused(QStringLiteral("Comando desconhecido: ") + name, name);
        if (arguments.size() > 3)
            return refused(QStringLiteral("Argumento desconhecido: ") + arguments.at(3), QString());
        return StartParse{false, 0, commandHelp(*command), false};
    }
    addStartOptions(parser);
    StartParse parse = parseStartOptions(parser, arguments, QStringLiteral("brevant"));
    if (parse.proceed && !parser.positionalArguments().isEmpty()) {
        const QString word = parser.positionalArguments().first();
        return refused(QStringLiteral("Argumento desconhecido: ") + word, word);
    }
    // Only the first line is kept, since what follows it would be replaced by the program's help
    // anyway.
    if (parse.toStdErr) // the parser's own error line, with the program's help in place of Qt's
        parse.text = parse.text.section(QLatin1Char('\n'), 0, 0) + QStringLiteral("\n\n") + programHelp();
    else if (!parse.proceed && parser.isSet(QStringLiteral("help")))
        parse.text = programHelp();
    return parse;
}

bool isCommandLine(int argc, char* argv[])
{
    return argc > 1 && findCommand(QString::fromLocal8Bit(argv[1]));
}

int runCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    installQtTranslationsOnDemand(app); // the parser's errors
    // A reader that went away (a closed pipe) is an error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args = QCoreApplication::arguments();
    // Needs isCommandLine() to have been true, or findCommand() would give null here. takeAt()
    // also removes the command's name, so the parser sees the program followed by the options and
    // does not count the name as an argument.
    const Command& command = *findCommand(args.takeAt(1));

    QCommandLineParser p;
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addStartOptions(p); // --biblioteca, --simulado, --help, --version: as the window takes them
    p.addOption(parserOption(kWait));
    // Options are added only where the command takes them, so the parser itself refuses --sim for
    // a command that changes nothing.
    if (command.needsCode)
        p.addOption(parserOption(kCodeFile));
    if (command.changesDevice)
        p.addOption(parserOption(kYes));
    for (const CommandOption& option : command.options)
        p.addOption(parserOption(option));

    Invocation run(command, p);
    const StartParse startParse = parseStartOptions(p, args, QStringLiteral("brevant"));
    // Errors are tested before help, and help before the rest, such as --version, which
    // printStartParse() writes.
    if (!startParse.proceed && startParse.toStdErr)
        return run.fail(startParse.text.section(QLatin1Char('\n'), 0, 0)
                         + QStringLiteral(" (brevant %1 --help mostra as opções)").arg(command.name));
    if (!startParse.proceed && p.isSet(QStringLiteral("help"))) {
        run.out().text(stdout, commandHelp(command));
        return Success;
    }
    if (!startParse.proceed) {
        printStartParse(startParse);
        return Success;
    }
    // The parser accepts loose words without complaint, so commands that take no argument must
    // refuse them here, before anything runs.
    if (!command.takesArgument && !run.arguments().isEmpty())
        return run.fail(QStringLiteral("Argumento inesperado: \"%1\" (brevant %2 --help mostra as opções)")
                             .arg(run.arguments().first(), command.name));
    // The exit code is held back until the output has been checked: a full disk or a closed pipe
    // turns even a success into NoAnswer.
    const int exitCode = command.run(run);
    // What could not be written is no answer, whatever the device said.
    if (const int error = run.out().failure()) {
        run.out().error(
            QStringLiteral("Não foi possível escrever a saída: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        return NoAnswer;
    }
    return exitCode;
}
