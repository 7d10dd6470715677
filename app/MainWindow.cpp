#include "app/MainWindow.h"

#include "app/Artwork.h"
#include "store/CheckConfigs.h"
#include "satlib/LibraryLocation.h"
#include "store/ProgramFolders.h"
#include "store/StartOptions.h"
#include "widgets/Fonts.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/maintenance/LogPage.h"
#include "pages/maintenance/StatusPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "widgets/CodePromptDialog.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "platform/ModalInteraction.h"
#include "store/ParameterStore.h"
#include "device/StatusLine.h"
#include "platform/SystemError.h"
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/network/NetworkPage.h"
#include "pages/endtoend/TestsPage.h"
#include "app/HomePage.h"
#include "store/UfTable.h"
#include "device/Text.h"
#include "widgets/SefazMessageDialog.h"
#include "platform/VersionInfo.h"
#include "widgets/Controls.h"
#include "platform/DynamicLibrary.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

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

} // namespace

// Page indices: the stack's order, which the side bar and the tests rely on.
enum PageIndex { kHomePage, kCodeChangePage, kActivationPage, kAssociationPage, kBlockPage, kTestsPage, kNetworkPage, kStatusPage, kLogPage, kSoftwareUpdatePage };

MainWindow::MainWindow(const AppContext& context)
    : QMainWindow(nullptr),
      codeChangePage([this] { return pageAt<CodeChangePage>(kCodeChangePage); }),
      activationPage([this] { return pageAt<ActivationPage>(kActivationPage); }),
      associationPage([this] { return pageAt<AssociationPage>(kAssociationPage); }),
      blockPage([this] { return pageAt<BlockPage>(kBlockPage); }),
      testsPage([this] { return pageAt<TestsPage>(kTestsPage); }),
      networkPage([this] { return pageAt<NetworkPage>(kNetworkPage); }),
      statusPage([this] { return pageAt<StatusPage>(kStatusPage); }),
      logPage([this] { return pageAt<LogPage>(kLogPage); }),
      softwareUpdatePage([this] { return pageAt<SoftwareUpdatePage>(kSoftwareUpdatePage); }),
      lastCall(*context.clock),
      codePromptDialog([this] {
          codePromptDialog_ = std::make_unique<CodePromptDialog>();
          return codePromptDialog_.get();
      }),
      endToEndDataDialog([this] {
          endToEndDataDialog_ = std::make_unique<EndToEndDataDialog>(*store_, *context_.ui);
          return endToEndDataDialog_.get();
      }),
      sefazMessageDialog([this] {
          sefazDialog_ = std::make_unique<SefazMessageDialog>();
          return sefazDialog_.get();
      }),
      context_(completed(context))
{
    setObjectName(QStringLiteral("TFAtivacao"));
    // The store exists before the pages that use it; the dialogs and the call sequence are made
    // with the first page or operation that needs them.
    store_ = std::make_unique<ParameterStore>(QDir(context_.filesDir).filePath(QStringLiteral("Parametros.xml")),
                                            *context_.vault);
    // Read before anything else: a file that cannot be read ends the run before the device
    // library is touched.
    openParameters();
    library_ = locateLibrary(context_.libraryFile, context_.libraryDirs, context_.flavor.libraryFiles);
    // The library and what it depends on load on a thread of their own while the window is built.
    if (!terminateRequested_ && !library_.path.isEmpty())
        preload_.start(library_.path);
    buildWindow();

    if (!terminateRequested_) {
        try {
            prepareWindow();
        } catch (const std::exception& e) {
            // The standard error box; the rest of the creation is skipped.
            context_.ui->message(kApplicationTitle, QString::fromUtf8(e.what()), ModalInteraction::Icon::Error);
        }
    }
}

MainWindow::~MainWindow()
{
    if (store_) {
        for (const QString& text : store_->saveIfNeeded())
            context_.ui->message(kApplicationTitle, text, ModalInteraction::Icon::Warning);
    }
}

CallSequence& MainWindow::calls()
{
    if (!calls_) {
        calls_ = std::make_unique<CallSequence>(
            lastCall, sat, *context_.ui, kApplicationTitle, *sefazMessageDialog,
            CallHooks{[this] { showWaitCursor(); }, [this] { restoreCursor(); },
                      [this](const QByteArray& answer) { showStatus(answer); },
                      // A tests page not built yet takes the number when it is built.
                      [this](const QString& session) {
                          if (testsPage.built())
                              testsPage->sessionNumberEdit->setText(session);
                      },
                      [this] {
                          for (const QString& text : store_->saveIfNeeded())
                              context_.ui->message(kApplicationTitle, text, ModalInteraction::Icon::Warning);
                      }});
    }
    return *calls_;
}

void MainWindow::message(const QString& text)
{
    context_.ui->message(kApplicationTitle, text);
}

void MainWindow::requestTerminate()
{
    terminateRequested_ = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::openParameters()
{
    try {
        store_->open();
    } catch (const StoreReadError& e) {
        // Never written back: the user's file stays as it is.
        message(QStringLiteral("Não foi possível ler o arquivo de configuração \"Parametros.xml\".\n")
                + QString::fromUtf8(e.what()));
        requestTerminate();
    }
}

QPushButton* MainWindow::addSideButton(const QString& name, const QString& caption)
{
    QPushButton* button = makeButton(name, caption, sideBar);
    button->setFixedSize(130, 29);
    sideBar->layout()->addWidget(button);
    return button;
}

void MainWindow::buildWindow()
{
    setWindowTitle(QString());
    // The application's icon when main() set it already: the same picture, made once.
    const QIcon appIcon = QApplication::windowIcon();
    setWindowIcon(appIcon.isNull() ? artworkIcon(QStringLiteral("icon")) : appIcon);
    setFont(tahomaFont(11));

    // The scroll area and what it shows are the window's from the start, so the pages and the
    // side bar are measured in the window's font: without a parent they took the default font's
    // metrics first (one more font loaded, every caption shaped twice). The scroll area first:
    // it comes before its contents in the Tab order.
    auto* scroll = new QScrollArea(this);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ClientArea"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sideBar = new QWidget(content);
    sideBar->setObjectName(QStringLiteral("Panel1"));
    sideBar->setFixedWidth(132);
    auto* side = new QVBoxLayout(sideBar);
    side->setContentsMargins(1, 1, 1, 1);
    side->setSpacing(0);
    homeButton = addSideButton(QStringLiteral("BtnPrincipal"), QStringLiteral("SAT - VORLA"));
    networkPageButton = addSideButton(QStringLiteral("BtnConfRede"), QStringLiteral("Config. da Rede"));
    activationPageButton = addSideButton(QStringLiteral("BtnAtivacao"), QStringLiteral("Ativação do SAT"));
    associationPageButton = addSideButton(QStringLiteral("BtnAssocAssin"), QStringLiteral("Associar Aplic. Comercial"));
    testsPageButton = addSideButton(QStringLiteral("BtnTestefimafim"), QStringLiteral("Testes"));
    statusPageButton = addSideButton(QStringLiteral("BitBtnStatus"), QStringLiteral("Status"));
    extractLogsButton = addSideButton(QStringLiteral("BitLogs"), QStringLiteral("Extrair Logs"));
    codeChangePageButton = addSideButton(QStringLiteral("BtnCodAtivacao"), QStringLiteral("Trocar Cód. Ativação"));
    blockPageButton = addSideButton(QStringLiteral("BtnBloquearSAT"), QStringLiteral("Bloquear/Desbloquear"));
    softwareUpdatePageButton = addSideButton(QStringLiteral("BitAtualizaSW"), QStringLiteral("Atualizar SW Básico"));
    logoLabel = new QLabel(sideBar);
    logoLabel->setObjectName(QStringLiteral("Image1"));
    logoLabel->setFixedSize(124, 59);
    logoLabel->setAlignment(Qt::AlignCenter);
    logoLabel->setPixmap(artworkPixmap(QStringLiteral("logo"))); // stored at the size shown
    side->addWidget(logoLabel, 0, Qt::AlignHCenter);
    superLogButton = addSideButton(QStringLiteral("BitSuperLog"), QStringLiteral("SuperLog"));
    exitButton = addSideButton(QStringLiteral("BtnSair"), QStringLiteral("Sair"));
    side->addStretch(1);
    row->addWidget(sideBar);

    pageStack = new PageStack(content);
    pageStack->setObjectName(QStringLiteral("PageControl"));
    homePage = new HomePage;
    pageStack->addPage(homePage);
    // In the order of PageIndex. What the form's creation did to the pages is done as each is
    // built, once the creation has come that far (an error before it leaves them as they are).
    pageStack->addPageOnDemand([this] { return new CodeChangePage(pageContext()); });
    pageStack->addPageOnDemand([this] {
        auto* page = new ActivationPage(pageContext());
        if (pagesPrepared_) {
            for (const UF& uf : kUfTable)
                page->ufList->addItem(QString::fromLatin1(uf.letters));
            page->ufList->setCurrentIndex(-1);
        }
        return page;
    });
    pageStack->addPageOnDemand([this] { return new AssociationPage(pageContext()); });
    pageStack->addPageOnDemand([this] { return new BlockPage(pageContext()); });
    pageStack->addPageOnDemand([this] {
        auto* page = new TestsPage(pageContext(), *endToEndDataDialog);
        page->sessionNumberEdit->setText(lastCall.sessionNumber);
        if (pagesPrepared_)
            page->resultMemo->setFixedHeight(305);
        return page;
    });
    pageStack->addPageOnDemand([this] {
        auto* page = new NetworkPage(pageContext());
        if (pagesPrepared_) {
            setPasswordMask(page->accessPasswordEdit);
            setPasswordMask(page->wifiPasswordEdit);
            setPasswordMask(page->proxyPasswordEdit);
        }
        return page;
    });
    pageStack->addPageOnDemand([this] { return new StatusPage(pageContext()); });
    pageStack->addPageOnDemand([this] { return new LogPage(pageContext()); });
    pageStack->addPageOnDemand([this] { return new SoftwareUpdatePage(pageContext()); });
    row->addWidget(pageStack, 1);
    homePage->installEventFilter(this);

    // Smaller than its contents, the window scrolls; the page area itself still shrinks.
    content->setMinimumSize(sideBar->sizeHint().width(), sideBar->sizeHint().height());
    scroll->setObjectName(QStringLiteral("ScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    setCentralWidget(scroll);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    statusLineLabel = new QLabel(bar);
    statusLineLabel->setObjectName(QStringLiteral("StatusPanel0"));
    statusLineLabel->setMinimumWidth(150);
    // The device's answer is shown as it came, never read as markup.
    statusLineLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(statusLineLabel, 1);
    setStatusBar(bar);

    resize(684, 465);

    connect(homeButton, &QPushButton::clicked, this, [this] { queryHome(); });
    connect(homePage->queryButton, &QPushButton::clicked, this, [this] { queryHome(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitProgram(); });
    addSideEntry(networkPageButton, networkPage);
    addSideEntry(activationPageButton, activationPage);
    addSideEntry(associationPageButton, associationPage);
    addSideEntry(testsPageButton, testsPage);
    addSideEntry(statusPageButton, statusPage);
    addSideEntry(extractLogsButton, logPage, [this] { logPage->openWholeLog(); });
    addSideEntry(codeChangePageButton, codeChangePage);
    addSideEntry(blockPageButton, blockPage);
    addSideEntry(softwareUpdatePageButton, softwareUpdatePage);
    addSideEntry(superLogButton, logPage, [this] { logPage->openSuperLog(); });

    // Like every key, refused while a device call is under way.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("AtalhoGuia"));
    connect(help, &QShortcut::activated, this, [this] { openGuide(); });
}

const PageContext& MainWindow::pageContext()
{
    if (!pageContext_) {
        pageContext_ = std::make_unique<PageContext>(PageContext{calls(),
                                                                 *store_,
                                                                 lastCall,
                                                                 sat,
                                                                 *context_.ui,
                                                                 context_.filesDir,
                                                                 *codePromptDialog,
                                                                 kApplicationTitle,
                                                                 [this](PageFrame* page) { showPage(page); },
                                                                 [this](const QByteArray& answer) { showStatus(answer); }});
    }
    return *pageContext_;
}

template <class T>
void MainWindow::addSideEntry(QPushButton* button, OnDemand<T>& page, std::function<void()> prepare)
{
    if (!prepare)
        prepare = [&page] { page->open(); };
    connect(button, &QPushButton::clicked, this, [this, &page, prepare] {
        runHandler(*context_.ui, kApplicationTitle, [this, &page, &prepare] {
            prepare();
            showPage(page.get());
        });
    });
}

void MainWindow::prepareWindow()
{
    homePage->companyLabel->setText(QStringLiteral("Vorla Informática"));
    homePage->libraryVersionLabel->setText(QStringLiteral("Versão da DLL: "));
    setWindowTitle(QStringLiteral("SAT - VORLA Ativação %1 - Versão: ").arg(context_.flavor.bitsCaption())
                   + fileVersion(context_.programFile));
    pagesPrepared_ = true; // the pages get their UF list, password masks and sizes when built

    // A file that fails to load is not replaced by the next one.
    const LibraryLocation& library = library_;
    if (library.path.isEmpty()) {
        QString text = QStringLiteral("Erro: DLL não foi encotrada.");
        // Beyond the exe folder the user may not know where the library belongs.
        if (library.searched.size() > 1)
            text += QStringLiteral("\nProcurada em: ") + library.searched.join(QStringLiteral(", "));
        message(text);
        requestTerminate();
    } else if (!loadLibrary(library.path)) {
        return;
    }
    showPage(0);
    statusLineLabel->setText(QString());
}

bool MainWindow::loadLibrary(const QString& fullPath)
{
    preload_.wait();
    if (!sat.load(fullPath)) {
        showLoadError(*context_.ui, fullPath);
        return false;
    }
    const QString version = fileVersion(fullPath);
    homePage->libraryVersionLabel->setText(QStringLiteral("DLL: ") + QFileInfo(fullPath).fileName() + context_.flavor.bitsCaption()
                                    + QStringLiteral(" - Versão: ") + version);
    sat.bind();
    return true;
}

void MainWindow::showPage(int index)
{
    pageStack->widget(index); // built first
    pageStack->setCurrentIndex(index);
}

void MainWindow::showPage(QWidget* page)
{
    pageStack->setCurrentWidget(page);
}

void MainWindow::showWaitCursor()
{
    statusLineLabel->setText(QStringLiteral("Aguardando retorno do SAT ..."));
    // Painted now, so that even a call too short for the event loop to come round shows it.
    statusLineLabel->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::restoreCursor()
{
    statusLineLabel->setText(QString());
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    statusLineLabel->repaint();
}

void MainWindow::showStatus(const QByteArray& answer)
{
    statusLineLabel->setText(statusLineText(answer));
}

void MainWindow::openUrl(const QString& url)
{
    context_.ui->openUrl(this, url);
}

QStringList guideLocations(const QString& programFile, const QString& installedGuide)
{
    const QString dir = QFileInfo(programFile).absolutePath();
    QStringList places;
    if (!installedGuide.isEmpty())
        places << QDir::cleanPath(installedGuide);
    places << QDir::cleanPath(dir + QStringLiteral("/guia/index.html"));
    return places;
}

void MainWindow::openGuide()
{
    const QStringList places = guideLocations(context_.programFile, context_.installedGuide);
    for (const QString& place : places) {
        if (QFileInfo(place).isFile()) {
            openUrl(place);
            return;
        }
    }
    message(QStringLiteral("O guia do programa não foi encontrado.\nProcurado em: ")
            + places.join(QStringLiteral(", ")));
}

void MainWindow::centreHomeContents()
{
    const int pageWidth = homePage->width();
    const int pageHeight = homePage->height();
    QLabel* img = homePage->devicePicture;
    img->move((pageWidth - img->width()) / 2, ((pageHeight - img->height()) * 2) / 3);
    QPushButton* button = homePage->queryButton;
    button->move((pageWidth - button->width()) / 2, button->y());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == homePage && event->type() == QEvent::Resize)
        centreHomeContents();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (sized_)
        return;
    sized_ = true;
    // 684 x 465 is the outer size, frame included, centred on the screen.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(684 - frame.width(), 465 - frame.height());
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(684 / 2, 465 / 2));
    }
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::queryHome()
{
    runHandler(*context_.ui, kApplicationTitle, [this] {
        showPage(0);
        homePage->queryDevice(calls(), [this](bool operating) {
            setTextColour(homeButton, QPalette::ButtonText, operating ? kOperatingColour : kInoperativeColour);
        });
        showPage(0);
        repaint();
    });
}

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
    return std::make_unique<MainWindow>(complete);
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
        context.ui->message(kApplicationTitle, error, ModalInteraction::Icon::Error);
        return nullptr;
    }
    context.filesDir = folders.filesDir;
    context.libraryDirs = folders.libraryDirs;
    if (chosen)
        context.libraryFile = library.path;
    return startProgram(context);
}
