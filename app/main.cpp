#include "Artwork.h"
#include "CommandLine.h"
#include "FirstPaintProbe.h"
#include "MemoryReuse.h"
#include "QtModalInteraction.h"
#include "QtTranslations.h"
#include "PasswordVault.h"
#include "ProgramFolders.h"
#include "SessionNumbers.h"
#include "StartOptions.h"
#include "MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    keepFreedMemoryForReuse();
    // A command runs without a window, and so without a display.
    if (isCommandLine(argc, argv))
        return runCommandLine(argc, argv);
    StartOptions options;
    if (argc > 1) {
        // Read before any display is opened: --help and --version work on a bare terminal.
        QCoreApplication core(argc, argv);
        installQtTranslations(core); // the parser's errors
        QCommandLineParser parser;
        const StartParse parse = parseWindowArguments(parser, QCoreApplication::arguments());
        if (!parse.proceed) {
            printStartParse(parse);
            return parse.exitCode;
        }
        options = readStartOptions(parser);
    }
    QApplication app(argc, argv);
    installQtTranslations(app);
    installFirstPaintProbe(); // inert unless a start-up benchmark asks for it
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setDesktopFileName(QStringLiteral("brevant")); // the menu entry it belongs to
    QApplication::setWindowIcon(artworkIcon(QStringLiteral("icon")));

    QtModalInteraction ui;
    SystemClock clock;
    SodiumPasswordVault vault(SodiumPasswordVault::defaultKeyFile());

    AppContext context;
    context.exeDir = QApplication::applicationDirPath();
    context.programFile = QApplication::applicationFilePath();
    context.ui = &ui;
    context.clock = &clock;
    context.vault = &vault;

    std::unique_ptr<MainWindow> window = startProgram(context, options, userDataDir());
    if (!window)
        return 1; // the user has been told why
    if (!window->terminateRequested())
        window->show();
    const int result = QApplication::exec();
    window.reset(); // the parameters are written back when the window goes
    return result;
}
