#include "CommandLine.h"
#include "FirstPaintProbe.h"
#include "MemoryReuse.h"
#include "ModalInteraction.h"
#include "PasswordVault.h"
#include "SessionNumbers.h"
#include "UAtivacao_V4.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    keepFreedMemoryForReuse();
    // A command runs without a window, and so without a display.
    if (isCommandLine(argc, argv))
        return runCommandLine(argc, argv);
    QApplication app(argc, argv);
    installFirstPaintProbe(); // inert unless a start-up benchmark asks for it
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brevant/icon.png")));

    QtModalInteraction ui;
    SystemClock clock;
    SodiumPasswordVault vault(SodiumPasswordVault::defaultKeyFile());

    AppContext context;
    context.exeDir = QApplication::applicationDirPath();
    context.programFile = QApplication::applicationFilePath();
    context.ui = &ui;
    context.clock = &clock;
    context.vault = &vault;

    std::unique_ptr<TFAtivacao> window = startProgram(context);
    if (!window->terminateRequested())
        window->show();
    const int result = QApplication::exec();
    window.reset(); // the parameters are written back when the window goes
    return result;
}
