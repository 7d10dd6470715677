#include "MainWindow.h"

#include "Artwork.h"
#include "CheckConfigs.h"
#include "LibraryLocation.h"
#include "ProgramFolders.h"
#include "StartOptions.h"
#include "Fonts.h"
#include "BlockPage.h"
#include "CodeChangePage.h"
#include "LogPage.h"
#include "StatusPage.h"
#include "SoftwareUpdatePage.h"
#include "CodePromptDialog.h"
#include "EndToEndDataDialog.h"
#include "ModalInteraction.h"
#include "ParameterStore.h"
#include "StatusLine.h"
#include "SystemError.h"
#include "AssociationPage.h"
#include "ActivationPage.h"
#include "NetworkPage.h"
#include "TestsPage.h"
#include "HomePage.h"
#include "TabelaUF.h"
#include "Text.h"
#include "SefazMessageDialog.h"
#include "VersionInfo.h"
#include "Controls.h"
#include "DynamicLibrary.h"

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
enum PageIndex { kVorla, kCodAtiva, kAtivar, kAssocAss, kBloq, kTeste, kConfRede, kStatus, kLog, kAtualizaSW };

MainWindow::MainWindow(const AppContext& context)
    : QMainWindow(nullptr),
      tabCodAtiva([this] { return pageAt<CodeChangePage>(kCodAtiva); }),
      tabAtivar([this] { return pageAt<ActivationPage>(kAtivar); }),
      tabAssocAss([this] { return pageAt<AssociationPage>(kAssocAss); }),
      tabBloq([this] { return pageAt<BlockPage>(kBloq); }),
      tabTeste([this] { return pageAt<TestsPage>(kTeste); }),
      tabConfRede([this] { return pageAt<NetworkPage>(kConfRede); }),
      tabStatus([this] { return pageAt<StatusPage>(kStatus); }),
      tabLog([this] { return pageAt<LogPage>(kLog); }),
      tavAtualizaSW([this] { return pageAt<SoftwareUpdatePage>(kAtualizaSW); }),
      lastCall(*context.clock),
      FValida([this] {
          validaDialog_ = std::make_unique<CodePromptDialog>();
          return validaDialog_.get();
      }),
      FFimAFim([this] {
          fimAFimDialog_ = std::make_unique<EndToEndDataDialog>(*cds_, *context_.ui);
          return fimAFimDialog_.get();
      }),
      FMSefaz([this] {
          sefazDialog_ = std::make_unique<SefazMessageDialog>();
          return sefazDialog_.get();
      }),
      context_(completed(context))
{
    setObjectName(QStringLiteral("TFAtivacao"));
    // The store exists before the pages that use it; the dialogs and the call sequence are made
    // with the first page or operation that needs them.
    cds_ = std::make_unique<ParameterStore>(QDir(context_.filesDir).filePath(QStringLiteral("Parametros.xml")),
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
            FormCreate();
        } catch (const std::exception& e) {
            // The standard error box; the rest of the creation is skipped.
            context_.ui->message(kApplicationTitle, QString::fromUtf8(e.what()), ModalInteraction::Icon::Error);
        }
    }
}

MainWindow::~MainWindow()
{
    if (cds_) {
        for (const QString& text : cds_->SaveIfNeeded())
            context_.ui->message(kApplicationTitle, text, ModalInteraction::Icon::Warning);
    }
}

CallSequence& MainWindow::calls()
{
    if (!calls_) {
        calls_ = std::make_unique<CallSequence>(
            lastCall, sat, *context_.ui, kApplicationTitle, *FMSefaz,
            CallHooks{[this] { CursorWait(); }, [this] { CursorDefault(); },
                      [this](const QByteArray& answer) { mostrastatus(answer); },
                      // A tests page not built yet takes the number when it is built.
                      [this](const QString& session) {
                          if (tabTeste.built())
                              tabTeste->Edit1->setText(session);
                      },
                      [this] {
                          for (const QString& text : cds_->SaveIfNeeded())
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
        cds_->Open();
    } catch (const StoreReadError& e) {
        // Never written back: the user's file stays as it is.
        message(QStringLiteral("Não foi possível ler o arquivo de configuração \"Parametros.xml\".\n")
                + QString::fromUtf8(e.what()));
        requestTerminate();
    }
}

QPushButton* MainWindow::addSideButton(const QString& name, const QString& caption)
{
    QPushButton* button = makeButton(name, caption, Panel1);
    button->setFixedSize(130, 29);
    Panel1->layout()->addWidget(button);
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

    Panel1 = new QWidget(content);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(132);
    auto* side = new QVBoxLayout(Panel1);
    side->setContentsMargins(1, 1, 1, 1);
    side->setSpacing(0);
    BtnPrincipal = addSideButton(QStringLiteral("BtnPrincipal"), QStringLiteral("SAT - VORLA"));
    BtnConfRede = addSideButton(QStringLiteral("BtnConfRede"), QStringLiteral("Config. da Rede"));
    BtnAtivacao = addSideButton(QStringLiteral("BtnAtivacao"), QStringLiteral("Ativação do SAT"));
    BtnAssocAssin = addSideButton(QStringLiteral("BtnAssocAssin"), QStringLiteral("Associar Aplic. Comercial"));
    BtnTestefimafim = addSideButton(QStringLiteral("BtnTestefimafim"), QStringLiteral("Testes"));
    BitBtnStatus = addSideButton(QStringLiteral("BitBtnStatus"), QStringLiteral("Status"));
    BitLogs = addSideButton(QStringLiteral("BitLogs"), QStringLiteral("Extrair Logs"));
    BtnCodAtivacao = addSideButton(QStringLiteral("BtnCodAtivacao"), QStringLiteral("Trocar Cód. Ativação"));
    BtnBloquearSAT = addSideButton(QStringLiteral("BtnBloquearSAT"), QStringLiteral("Bloquear/Desbloquear"));
    BitAtualizaSW = addSideButton(QStringLiteral("BitAtualizaSW"), QStringLiteral("Atualizar SW Básico"));
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(124, 59);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(artworkPixmap(QStringLiteral("logo"))); // stored at the size shown
    side->addWidget(Image1, 0, Qt::AlignHCenter);
    BitSuperLog = addSideButton(QStringLiteral("BitSuperLog"), QStringLiteral("SuperLog"));
    BtnSair = addSideButton(QStringLiteral("BtnSair"), QStringLiteral("Sair"));
    side->addStretch(1);
    row->addWidget(Panel1);

    PageControl = new PageStack(content);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tabVorla = new HomePage;
    PageControl->addPage(tabVorla);
    // In the order of PageIndex. What the form's creation did to the pages is done as each is
    // built, once the creation has come that far (an error before it leaves them as they are).
    PageControl->addPageOnDemand([this] { return new CodeChangePage(pageContext()); });
    PageControl->addPageOnDemand([this] {
        auto* page = new ActivationPage(pageContext());
        if (pagesPrepared_) {
            for (const UF& uf : tabelaUF)
                page->cbo->addItem(QString::fromLatin1(uf.sigla));
            page->cbo->setCurrentIndex(-1);
        }
        return page;
    });
    PageControl->addPageOnDemand([this] { return new AssociationPage(pageContext()); });
    PageControl->addPageOnDemand([this] { return new BlockPage(pageContext()); });
    PageControl->addPageOnDemand([this] {
        auto* page = new TestsPage(pageContext(), *FFimAFim);
        page->Edit1->setText(lastCall.sessionNumber);
        if (pagesPrepared_)
            page->MemoCFe->setFixedHeight(305);
        return page;
    });
    PageControl->addPageOnDemand([this] {
        auto* page = new NetworkPage(pageContext());
        if (pagesPrepared_) {
            setPasswordMask(page->Edtsenha);
            setPasswordMask(page->Edtcod);
            setPasswordMask(page->Edtproxy_senha);
        }
        return page;
    });
    PageControl->addPageOnDemand([this] { return new StatusPage(pageContext()); });
    PageControl->addPageOnDemand([this] { return new LogPage(pageContext()); });
    PageControl->addPageOnDemand([this] { return new SoftwareUpdatePage(pageContext()); });
    row->addWidget(PageControl, 1);
    tabVorla->installEventFilter(this);

    // Smaller than its contents, the window scrolls; the page area itself still shrinks.
    content->setMinimumSize(Panel1->sizeHint().width(), Panel1->sizeHint().height());
    scroll->setObjectName(QStringLiteral("ScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    setCentralWidget(scroll);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(bar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(150);
    // The device's answer is shown as it came, never read as markup.
    StatusPanel0->setTextFormat(Qt::PlainText);
    bar->addWidget(StatusPanel0, 1);
    setStatusBar(bar);

    resize(684, 465);

    connect(BtnPrincipal, &QPushButton::clicked, this, [this] { BtnPrincipalClick(); });
    connect(tabVorla->BitBtn6, &QPushButton::clicked, this, [this] { BtnPrincipalClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
    addSideEntry(BtnConfRede, tabConfRede);
    addSideEntry(BtnAtivacao, tabAtivar);
    addSideEntry(BtnAssocAssin, tabAssocAss);
    addSideEntry(BtnTestefimafim, tabTeste);
    addSideEntry(BitBtnStatus, tabStatus);
    addSideEntry(BitLogs, tabLog, [this] { tabLog->BitLogsClick(); });
    addSideEntry(BtnCodAtivacao, tabCodAtiva);
    addSideEntry(BtnBloquearSAT, tabBloq);
    addSideEntry(BitAtualizaSW, tavAtualizaSW);
    addSideEntry(BitSuperLog, tabLog, [this] { tabLog->BitSuperLogClick(); });

    // Like every key, refused while a device call is under way.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("AtalhoGuia"));
    connect(help, &QShortcut::activated, this, [this] { openGuide(); });
}

const PageContext& MainWindow::pageContext()
{
    if (!pageContext_) {
        pageContext_ = std::make_unique<PageContext>(PageContext{calls(),
                                                                 *cds_,
                                                                 lastCall,
                                                                 sat,
                                                                 *context_.ui,
                                                                 context_.filesDir,
                                                                 *FValida,
                                                                 kApplicationTitle,
                                                                 [this](PageFrame* page) { ShowPage(page); },
                                                                 [this](const QByteArray& answer) { mostrastatus(answer); }});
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
            ShowPage(page.get());
        });
    });
}

void MainWindow::FormCreate()
{
    tabVorla->lblEmpresa->setText(QStringLiteral("Vorla Informática"));
    tabVorla->lblVersaoDLL->setText(QStringLiteral("Versão da DLL: "));
    setWindowTitle(QStringLiteral("SAT - VORLA Ativação %1 - Versão: ").arg(context_.flavor.bitsCaption())
                   + GetEXEVersionData(context_.programFile));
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
    } else if (!CarregaDLL(library.path)) {
        return;
    }
    ShowPage(0);
    StatusPanel0->setText(QString());
}

bool MainWindow::CarregaDLL(const QString& fullPath)
{
    preload_.wait();
    if (!sat.load(fullPath)) {
        showLoadError(*context_.ui, fullPath);
        return false;
    }
    const QString version = GetEXEVersionData(fullPath);
    tabVorla->lblVersaoDLL->setText(QStringLiteral("DLL: ") + QFileInfo(fullPath).fileName() + context_.flavor.bitsCaption()
                                    + QStringLiteral(" - Versão: ") + version);
    sat.bind();
    return true;
}

void MainWindow::ShowPage(int index)
{
    PageControl->widget(index); // built first
    PageControl->setCurrentIndex(index);
}

void MainWindow::ShowPage(QWidget* page)
{
    PageControl->setCurrentWidget(page);
}

void MainWindow::CursorWait()
{
    StatusPanel0->setText(QStringLiteral("Aguardando retorno do SAT ..."));
    // Painted now, so that even a call too short for the event loop to come round shows it.
    StatusPanel0->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::CursorDefault()
{
    StatusPanel0->setText(QString());
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    StatusPanel0->repaint();
}

void MainWindow::mostrastatus(const QByteArray& mensagem)
{
    StatusPanel0->setText(statusLineText(mensagem));
}

void MainWindow::OpenURL(const QString& url)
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
            OpenURL(place);
            return;
        }
    }
    message(QStringLiteral("O guia do programa não foi encontrado.\nProcurado em: ")
            + places.join(QStringLiteral(", ")));
}

void MainWindow::FormResize()
{
    const int W = tabVorla->width();
    const int H = tabVorla->height();
    QLabel* img = tabVorla->ImgSAT;
    img->move((W - img->width()) / 2, ((H - img->height()) * 2) / 3);
    QPushButton* button = tabVorla->BitBtn6;
    button->move((W - button->width()) / 2, button->y());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabVorla && event->type() == QEvent::Resize)
        FormResize();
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

void MainWindow::BtnSairClick()
{
    close();
}

void MainWindow::BtnPrincipalClick()
{
    runHandler(*context_.ui, kApplicationTitle, [this] {
        ShowPage(0);
        tabVorla->ConsultarSAT(calls(), [this](bool operating) {
            setTextColour(BtnPrincipal, QPalette::ButtonText, operating ? kOperatingColour : kInoperativeColour);
        });
        ShowPage(0);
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
    CheckConfigs(complete.filesDir, *complete.ui, kApplicationTitle);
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
