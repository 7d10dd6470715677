/*
 * Builds the window and ties its parts together: a side bar, a stack of pages, a status line and
 * the objects the pages share. A page's side-bar button runs a handler under runHandler that
 * prepares the page and then shows it. Reaching a page through its OnDemand member asks the stack
 * for it, whose builder makes it with pageContext(), and that brings in the call sequence and the
 * dialogs it needs. Device calls report back through the hooks given to CallSequence, which drive
 * the cursor, the status line and the saving of settings.
 */
#include "app/MainWindow.h"

#include "app/Artwork.h"
#include "app/WindowStartup.h"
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
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/network/NetworkPage.h"
#include "pages/endtoend/TestsPage.h"
#include "app/HomePage.h"
#include "device/Text.h"
#include "widgets/SefazMessageDialog.h"
#include "platform/VersionInfo.h"
#include "widgets/Controls.h"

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

// Page indices: the stack's order, which the side bar and the tests rely on.
enum PageIndex { kHomePage, kCodeChangePage, kActivationPage, kAssociationPage, kBlockPage, kTestsPage, kNetworkPage, kStatusPage, kLogPage, kSoftwareUpdatePage };

// The page members receive only lambdas here, so they can be initialised before pageStack exists,
// but none may be dereferenced until buildWindow() has filled the stack. The clock comes from the
// parameter because context_ is declared after lastCall and so is initialised later; it must not
// be null.
MainWindow::MainWindow(const AppContext& context, std::unique_ptr<ParameterStore> store)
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
          // The unique_ptr owns the dialog, which has no parent to delete it; the OnDemand keeps
          // only the plain pointer. The other two dialogs work the same way.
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
      context_(context),
      // The store exists before the pages that use it; the dialogs and the call sequence are
      // made with the first page or operation that needs them.
      store_(std::move(store))
{
    setObjectName(QStringLiteral("TFAtivacao"));
    buildWindow();
}

MainWindow::~MainWindow()
{
    // Members are destroyed after this body, so store_ and context_ are still usable here. The
    // ModalInteraction behind context_.ui has to outlive the window, as a failed save shows its
    // warnings through it.
    saveSettings();
}

void MainWindow::saveSettings()
{
    // Each text returned gets a warning box of its own; an empty list shows nothing.
    for (const QString& text : store_->saveIfNeeded())
        context_.message(text, ModalInteraction::Icon::Warning);
}

CallSequence& MainWindow::calls()
{
    // Made once and then reused, so operations and pages share one sequence. Dereferencing
    // sefazMessageDialog builds that dialog at this point. The hooks capture `this`, which holds
    // because the window owns the sequence.
    if (!calls_) {
        calls_ = std::make_unique<CallSequence>(
            lastCall, sat, *context_.ui, kApplicationTitle, *sefazMessageDialog,
            CallHooks{[this] { showWaitCursor(); }, [this] { restoreCursor(); },
                      [this](const QByteArray& answer) { showStatus(answer); },
                      // A tests page not built yet takes the number when it is built.
                      [this](const QString& session) {
                          if (testsPage.built())
                              testsPage->showSessionNumber(session);
                      },
                      [this] { saveSettings(); }});
    }
    return *calls_;
}

void MainWindow::message(const QString& text)
{
    context_.message(text);
}

void MainWindow::requestTerminate()
{
    terminateRequested_ = true;
    // Queued, because a quit called before the event loop has started has no effect. The queued
    // call waits and ends the loop once it runs.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QPushButton* MainWindow::addSideButton(const QString& name, const QString& caption)
{
    QPushButton* button = makeButton(name, caption, sideBar);
    button->setFixedSize(130, 29);
    // sideBar must already have its layout. Buttons are appended, so the order of the calls is
    // their order from top to bottom.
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
    // The 130 of a button plus the layout's margin of 1 on either side.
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
    // Built at once, unlike the other pages, because its query button is connected below and it is
    // the first page of the stack. The stack becomes its parent in addPage.
    homePage = new HomePage;
    pageStack->addPage(homePage);
    // In the order of PageIndex. What the form's creation did to the pages is done as each is
    // built, once the creation has come that far (an error before it leaves them as they are).
    pageStack->addPageOnDemand([this] { return prepared(new CodeChangePage(pageContext())); });
    pageStack->addPageOnDemand([this] { return prepared(new ActivationPage(pageContext())); });
    pageStack->addPageOnDemand([this] { return prepared(new AssociationPage(pageContext())); });
    pageStack->addPageOnDemand([this] { return prepared(new BlockPage(pageContext())); });
    // Dereferencing endToEndDataDialog builds that dialog before the TestsPage constructor runs.
    pageStack->addPageOnDemand([this] { return prepared(new TestsPage(pageContext(), *endToEndDataDialog)); });
    pageStack->addPageOnDemand([this] { return prepared(new NetworkPage(pageContext())); });
    pageStack->addPageOnDemand([this] { return prepared(new StatusPage(pageContext())); });
    pageStack->addPageOnDemand([this] { return prepared(new LogPage(pageContext())); });
    pageStack->addPageOnDemand([this] { return prepared(new SoftwareUpdatePage(pageContext())); });
    row->addWidget(pageStack, 1);

    // Smaller than its contents, the window scrolls; the page area itself still shrinks.
    content->setMinimumSize(sideBar->sizeHint().width(), sideBar->sizeHint().height());
    scroll->setObjectName(QStringLiteral("ScrollArea"));
    // The contents follow the size of the viewport; without this they would keep their own size
    // when the window grows.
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

    // A first size, without the frame; showEvent corrects it once the frame can be measured.
    resize(684, 465);

    connect(homeButton, &QPushButton::clicked, this, [this] { queryHome(); });
    connect(homePage->queryButton, &QPushButton::clicked, this, [this] { queryHome(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitProgram(); });
    addSideEntry(networkPageButton, networkPage);
    addSideEntry(activationPageButton, activationPage);
    addSideEntry(associationPageButton, associationPage);
    addSideEntry(testsPageButton, testsPage);
    addSideEntry(statusPageButton, statusPage);
    // Both log buttons lead to the same LogPage and differ only in the step that prepares it, so
    // they pass their own instead of the default open().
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
    // Made with the first page built on demand and then handed to the later ones too. Filling it
    // calls calls() and dereferences codePromptDialog, so that first page also brings in the call
    // sequence and two dialogs.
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
T* MainWindow::prepared(T* page)
{
    // The flag is read when the page is built, not when its builder is registered. A page built
    // before preparePages() is not returned to here.
    if (pagesPrepared_)
        page->prepare();
    return page;
}

template <class T>
void MainWindow::addSideEntry(QPushButton* button, OnDemand<T>& page, std::function<void()> prepare)
{
    // The default has to be in place before the connection below copies `prepare`. `page` is held
    // by reference, so it must be a member that lives as long as the window.
    if (!prepare)
        prepare = [&page] { page->open(); };
    connect(button, &QPushButton::clicked, this, [this, &page, prepare] {
        runHandler(*context_.ui, kApplicationTitle, [this, &page, &prepare] {
            // Comes before showing: an exception here skips showPage, and the page already in view
            // stays there.
            prepare();
            showPage(page.get());
        });
    });
}

void MainWindow::showPage(int index)
{
    pageStack->widget(index); // built first
    pageStack->setCurrentIndex(index);
}

void MainWindow::showPage(QWidget* page)
{
    // The page must already be in the stack; for another widget Qt only prints a warning and the
    // current page stays.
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
    // Clears whatever the line holds, so an answer's status must be put there after this call to
    // stay visible.
    statusLineLabel->setText(QString());
    // Qt keeps override cursors on a stack. Emptying it means that two showWaitCursor() calls need
    // a single restoreCursor(), but an override set elsewhere is removed as well.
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

// An installed guide comes first and must name the page itself, since nothing is appended to it.
// With the program at /opt/app/program and no installed guide, the list holds only
// /opt/app/guia/index.html. A relative program path is resolved against the current folder.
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
        // The first place that is a file wins. A folder of that name does not count, so the search
        // goes on, and the message lists the places tried if none matches.
        if (QFileInfo(place).isFile()) {
            openUrl(place);
            return;
        }
    }
    message(QStringLiteral("O guia do programa não foi encontrado.\nProcurado em: ")
            + places.join(QStringLiteral(", ")));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again when the window is hidden and shown once more. Only the first sets
    // the size and place, so what the user chose later is kept.
    if (sized_)
        return;
    sized_ = true;
    // 684 x 465 is the outer size, frame included, centred on the screen.
    const QSize frame = frameGeometry().size() - geometry().size();
    // resize() takes the size without the frame: if the frame adds 8 by 31, the inside becomes 676
    // x 434.
    resize(684 - frame.width(), 465 - frame.height());
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // move() places the frame's corner, hence half the outer size. For an area of 1920 x 1040
        // at the origin, the centre is (959, 519) and the corner goes to (617, 287).
        move(area.center() - QPoint(684 / 2, 465 / 2));
    }
}

void MainWindow::exitProgram()
{
    // Only closes the window; the settings are written when the window object is destroyed.
    close();
}

// Shared by the side bar's home button and the page's own query button. The home page comes up
// before the call, so that the wait and the answer are seen there, and again after it, whichever
// page the call left in view. The lambda gives the side-bar button the same colour as the state
// label, and runs only when queryDevice has settled a state.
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
