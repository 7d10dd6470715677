#include "app/WindowStartup.h"

#include "app/HomePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/ModalInteraction.h"
#include "platform/VersionInfo.h"
#include "satlib/LibraryLocation.h"
#include "store/CheckConfigs.h"
#include "store/ParameterStore.h"
#include "store/ProgramFolders.h"
#include "satlib/StartOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

// A context that names only the exe folder keeps everything there.
AppContext completed(AppContext context)
{
    if (context.filesDir.isEmpty())
        context.filesDir = context.exeDir;
    if (context.libraryDirs.isEmpty())
        context.libraryDirs = {context.exeDir};
    return context;
}

// The steps of start-up around the building of the main window, in their order.
class WindowStartup {
public:
    explicit WindowStartup(const AppContext& context) : context_(context) {}

    std::unique_ptr<MainWindow> run();

private:
    // False, after telling the user, when Parametros.xml cannot be read.
    bool openParameters(ParameterStore& store);
    // What the form's creation did once the window was built.
    void prepare(MainWindow& window);
    // Loads the device library at `fullPath`; the version label names its file.
    bool loadLibrary(MainWindow& window, const QString& fullPath);

    const AppContext& context_;
    LibraryLocation library_; // the device library the window loads, found once at start
    LibraryPreload preload_;
};

std::unique_ptr<MainWindow> WindowStartup::run()
{
    auto store = std::make_unique<ParameterStore>(QDir(context_.filesDir).filePath(QStringLiteral("Parametros.xml")),
                                                  *context_.vault);
    // Read before anything else: a file that cannot be read ends the run before the device
    // library is touched.
    const bool parametersRead = openParameters(*store);
    library_ = locateLibrary(context_.libraryFile, context_.libraryDirs, context_.flavor.libraryFiles);
    // The library and what it depends on load on a thread of their own while the window is built.
    if (parametersRead && !library_.path.isEmpty())
        preload_.start(library_.path);
    auto window = std::make_unique<MainWindow>(context_, std::move(store));
    if (!parametersRead) {
        window->requestTerminate();
        return window;
    }
    try {
        prepare(*window);
    } catch (const std::exception& e) {
        // The standard error box; the rest of the creation is skipped.
        context_.message(QString::fromUtf8(e.what()), ModalInteraction::Icon::Error);
    }
    return window;
}

bool WindowStartup::openParameters(ParameterStore& store)
{
    try {
        store.open();
    } catch (const StoreReadError& e) {
        // Never written back: the user's file stays as it is.
        context_.message(QStringLiteral("Não foi possível ler o arquivo de configuração \"Parametros.xml\".\n")
                + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void WindowStartup::prepare(MainWindow& window)
{
    window.homePage->prepare();
    window.setWindowTitle(QStringLiteral("SAT - VORLA Ativação %1 - Versão: ").arg(context_.flavor.bitsCaption())
                          + fileVersion(context_.programFile));
    window.preparePages(); // the pages get their UF list, password masks and sizes when built

    // A file that fails to load is not replaced by the next one.
    if (library_.path.isEmpty()) {
        QString text = QStringLiteral("Erro: DLL não foi encotrada.");
        // Beyond the exe folder the user may not know where the library belongs.
        if (library_.searched.size() > 1)
            text += QStringLiteral("\nProcurada em: ") + library_.searched.join(QStringLiteral(", "));
        context_.message(text);
        window.requestTerminate();
    } else if (!loadLibrary(window, library_.path)) {
        return;
    }
    window.showPage(0);
    window.statusLineLabel->setText(QString());
}

bool WindowStartup::loadLibrary(MainWindow& window, const QString& fullPath)
{
    preload_.wait();
    if (!window.sat.load(fullPath)) {
        showLoadError(*context_.ui, fullPath);
        return false;
    }
    const QString version = fileVersion(fullPath);
    window.homePage->setLibraryVersion(QFileInfo(fullPath).fileName(), context_.flavor.bitsCaption(), version);
    window.sat.bind();
    return true;
}

} // namespace

void showLoadError(ModalInteraction& ui, const QString& fullPath)
{
    QString text = QStringLiteral("Erro ao carregar a DLL: ") + fullPath;
    // A library refused before loading says why: the user can mend the rights and go on.
    QString refusal;
    if (!DynamicLibrary::trusted(fullPath, &refusal))
        text += QLatin1Char('\n') + refusal.left(1).toUpper() + refusal.mid(1) + QStringLiteral(": a DLL não foi carregada.");
    ui.message(QStringLiteral("Erro!"), text);
}

std::unique_ptr<MainWindow> startProgram(const AppContext& context)
{
    const AppContext complete = completed(context);
    createMissingConfigFiles(complete.filesDir, *complete.ui, kApplicationTitle);
    return WindowStartup(complete).run();
}

std::unique_ptr<MainWindow> startProgram(AppContext context, const StartOptions& options, const QString& dataDir)
{
    const ProgramFolders folders = chooseProgramFolders(context.exeDir, dataDir);
    const LibraryLocation library = libraryToLoad(options, folders, context.flavor.libraryFiles);
    const bool chosen = options.simulated || !options.library.isEmpty();
    // A library named at start that does not load ends the run before anything is written.
    if (chosen) {
        SatLibrary probe;
        if (!probe.load(library.path)) {
            showLoadError(*context.ui, library.path);
            return nullptr;
        }
    }
    QString error;
    if (!prepareProgramFolders(folders, &error)) {
        context.message(error, ModalInteraction::Icon::Error);
        return nullptr;
    }
    context.filesDir = folders.filesDir;
    context.libraryDirs = folders.libraryDirs;
    if (chosen)
        context.libraryFile = library.path;
    return startProgram(context);
}
