/*
 * Defines the start-up options and turns a command line into either an early end, with its text
 * and exit code, or a go-ahead. addStartOptions must run on the parser first, then
 * parseStartOptions; readStartOptions takes the values from that same parser once the line was
 * accepted. printStartParse writes the text of an early end to the stream chosen for it.
 */
#include "satlib/StartOptions.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

const QString kLibrary = QStringLiteral("biblioteca");
const QString kSimulated = QStringLiteral("simulado");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// Ends with 2, the error and the usage.
StartParse startUsageError(const QCommandLineParser& parser, const QString& error)
{
    return StartParse{false, 2, error + QStringLiteral("\n\n") + parser.helpText(), true};
}

} // namespace

void addStartOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption({kLibrary, QStringLiteral("library")},
                                        QStringLiteral("Usa a biblioteca do fabricante do SAT neste caminho, "
                                                       "com o seu próprio nome, nesta execução."),
                                        QStringLiteral("CAMINHO")));
    parser.addOption(QCommandLineOption(kSimulated, QStringLiteral("Usa o SAT simulado que acompanha o programa.")));
    parser.addOption(QCommandLineOption({kHelp, QStringLiteral("h")}, QStringLiteral("Mostra esta ajuda e termina.")));
    parser.addOption(QCommandLineOption(kVersion, QStringLiteral("Mostra a versão e termina.")));
}

StartParse parseStartOptions(QCommandLineParser& parser, const QStringList& arguments, const QString& programName)
{
    // parse() reports a bad line by returning false, where process() would print and exit by
    // itself. An unknown option therefore fails here even beside --help.
    if (!parser.parse(arguments))
        return startUsageError(parser, parser.errorText());
    // Help and version come before the checks below, so --help still works next to a conflicting
    // pair.
    if (parser.isSet(kHelp))
        return StartParse{false, 0, parser.helpText(), false};
    if (parser.isSet(kVersion))
        return StartParse{false, 0, programName + QLatin1Char(' ') + QStringLiteral(BREVANT_VERSION) + QLatin1Char('\n'),
                          false};
    if (parser.isSet(kLibrary) && parser.isSet(kSimulated))
        return startUsageError(parser, QStringLiteral("--biblioteca e --simulado não podem ser usadas juntas."));
    // Catches "--biblioteca=": an empty value would look to readStartOptions just like an option
    // that was not given.
    if (parser.isSet(kLibrary) && parser.value(kLibrary).isEmpty())
        return startUsageError(parser, QStringLiteral("--biblioteca precisa do caminho da biblioteca."));
    return StartParse{};
}

StartOptions readStartOptions(const QCommandLineParser& parser)
{
    StartOptions options;
    options.library = parser.value(kLibrary);
    options.simulated = parser.isSet(kSimulated);
    return options;
}

void printStartParse(const StartParse& parse)
{
    const QByteArray bytes = parse.text.toLocal8Bit();
    std::FILE* out = parse.toStdErr ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    // Flushed at once, since output to a pipe or file may otherwise wait in the buffer.
    std::fflush(out);
}
