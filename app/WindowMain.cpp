/*
 * Runs the window from start-up to exit code within one function. The application object comes
 * first, then the services that start-up borrows, then the window, then the event loop. When
 * start-up gives no window the loop is never entered and the exit code is 1; otherwise the loop's
 * result is returned.
 */
#include "app/Artwork.h"
#include "widgets/FirstPaintProbe.h"
#include "app/WindowStartup.h"
#include "platform/PasswordVault.h"
#include "store/ProgramFolders.h"
#include "widgets/QtModalInteraction.h"
#include "platform/QtTranslations.h"
#include "device/SessionNumbers.h"
#include "satlib/StartOptions.h"
#include "app/WindowEntry.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int brevant_window_main(int* argc, char** argv,
                                                                          const StartOptions* options)
{
    QApplication app(*argc, argv);
    installQtTranslations(app);
    installFirstPaintProbe(); // inert unless a start-up benchmark asks for it
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setDesktopFileName(QStringLiteral("brevant")); // the menu entry it belongs to
    QApplication::setWindowIcon(artworkIcon(QStringLiteral("icon")));

    // The context keeps plain pointers to these three objects, so they are declared before the
    // window and outlive it. The parameter store inside the window is built on the vault.
    QtModalInteraction ui;
    SystemClock clock;
    SodiumPasswordVault vault(SodiumPasswordVault::defaultKeyFile());

    AppContext context;
    context.exeDir = QApplication::applicationDirPath();
    context.programFile = QApplication::applicationFilePath();
    context.ui = &ui;
    context.clock = &clock;
    context.vault = &vault;

    std::unique_ptr<MainWindow> window = startProgram(context, *options, userDataDir());
    if (!window)
        return 1; // the user has been told why
    if (!window->terminateRequested())
        window->show();
    const int result = QApplication::exec();
    window.reset(); // the parameters are written back when the window goes
    return result;
}
