/*
 * Starts the real main window in a temporary exe folder and checks which device library it loads,
 * what it tells the user and how the fresh window looks. Each test builds its own TestProgram,
 * puts files in the folder, queues the boxes it expects and only then calls start, because
 * start-up itself looks for the library and shows its errors. The library choice is driven by a
 * table of build flavour against folder contents, run through one parameterised body. The
 * MainWindow tests then compare the side bar, pages and placement with literal values, and press
 * real buttons to follow page changes, the cursor and the Enter key.
 */
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/maintenance/LogPage.h"
#include "pages/maintenance/StatusPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/network/NetworkPage.h"
#include "pages/endtoend/TestsPage.h"
#include "app/HomePage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/CodePromptDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Asks the dynamic loader, not the program, so a library that was opened without being reported by
// the window is still noticed.
bool loadedInProcess(const QString& path)
{
    // With RTLD_NOLOAD dlopen maps nothing: it returns a handle only if the file is already
    // resident. Without that flag the question itself would load the library and the answer would
    // be true for every good one.
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back here;
    // otherwise the check would keep the library resident for the tests that follow in this
    // process.
    if (h)
        dlclose(h);
    return h != nullptr;
}

// What lies in the exe folder before the start. BrokenX64PlainGood and FolderX64PlainGood differ
// on purpose: on the 64-bit build a broken file of the first name stops the search with a load
// error, while a folder of that name is passed over and SAT.DLL is loaded.
enum class Present { X64, Plain, Both, BrokenX64PlainGood, FolderX64PlainGood, LinkX64, Neither };

// One row of the table. Either expectLoaded names a library and both flags are false, or it is
// null and exactly one flag is true; the body relies on this when it picks its checks.
struct StartupCase {
    const char* name;
    BuildFlavor flavor;
    Present present;
    // Also the file name expected in the home page's version label, so it must match the name on
    // disk letter for letter.
    const char* expectLoaded; // nullptr: no library
    bool expectNotFound;      // "Erro: DLL não foi encotrada." and the program ends
    bool expectLoadError;     // "Erro ao carregar a DLL: " + path of SAT_x64.DLL
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartupCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupTable : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupTable, ChoosesAndLoadsTheLibraryOfItsBuild)
{
    // The order below matters: fill the folder, queue the expected boxes, start, then compare. A
    // file added after start would come too late for the library search.
    const StartupCase& c = GetParam();
    TestProgram program;
    switch (c.present) {
    case Present::X64: program.addEmulator("SAT_x64.DLL"); break;
    case Present::Plain: program.addEmulator("SAT.DLL"); break;
    case Present::Both:
        program.addEmulator("SAT_x64.DLL");
        program.addEmulator("SAT.DLL");
        break;
    case Present::BrokenX64PlainGood:
        program.addFile("SAT_x64.DLL", "this is not a shared library");
        program.addEmulator("SAT.DLL");
        break;
    case Present::FolderX64PlainGood:
        // A folder is no library file: the next name is tried.
        QDir(program.exeDir.path()).mkdir(QStringLiteral("SAT_x64.DLL"));
        program.addEmulator("SAT.DLL");
        break;
    case Present::LinkX64:
        // A symbolic link to a library counts as the file.
        program.addEmulator("real/SAT_x64.DLL");
        // The real file sits in a subfolder, so the link is the only entry called SAT_x64.DLL
        // directly in the exe folder.
        QFile::link(program.path("real/SAT_x64.DLL"), program.path("SAT_x64.DLL"));
        break;
    case Present::Neither: break;
    }

    // The same list serves twice: it feeds the queue of expected boxes before the start and is
    // compared with the boxes really shown afterwards. An empty list therefore also demands a
    // start without any box.
    QStringList expectedMessages;
    if (c.expectNotFound)
        expectedMessages << QStringLiteral("Erro: DLL não foi encotrada.");
    if (c.expectLoadError)
        expectedMessages << QStringLiteral("Erro ao carregar a DLL: ") + program.path("SAT_x64.DLL");
    for (const QString& text : expectedMessages)
        program.ui.expectMessage(text);

    MainWindow& w = program.start(c.flavor);

    const QString bits = c.flavor.bitsCaption();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SAT - VORLA Ativação %1 - Versão: 4.0.0.0").arg(bits));
    // Only a missing library ends the program. After a load error, as in broken_x64_64, the window
    // stays open with no library, so terminateRequested must be false there.
    EXPECT_EQ(w.terminateRequested(), c.expectNotFound);

    EXPECT_EQ(program.ui.messages(), expectedMessages);
    // The two errors use different boxes: the load error has its own caption and no icon, the
    // not-found message carries the application title. The comparison of messages above does not
    // cover captions, hence these branches.
    if (c.expectLoadError) {
        // A plain box: the "Erro!" caption, an OK button and no icon.
        EXPECT_EQ(program.ui.shown.first().caption, QStringLiteral("Erro!"));
        EXPECT_EQ(program.ui.shown.first().icon, ModalInteraction::Icon::None);
    } else if (!expectedMessages.isEmpty()) {
        EXPECT_EQ(program.ui.shown.first().caption, kApplicationTitle);
    }

    if (c.expectLoaded) {
        EXPECT_TRUE(w.sat.loaded());
        EXPECT_EQ(w.homePage->libraryVersionLabel->text(),
                  QStringLiteral("DLL: %1%2 - Versão: 1.0.0.0").arg(QLatin1String(c.expectLoaded), bits));
        EXPECT_NE(w.sat.ConsultarSAT, nullptr);
        EXPECT_NE(w.sat.ConsultarUltimaSessaoFiscal, nullptr);
    } else {
        // Without a library the label keeps its bare prefix and the entries stay null.
        EXPECT_FALSE(w.sat.loaded());
        EXPECT_EQ(w.homePage->libraryVersionLabel->text(), QStringLiteral("Versão da DLL: "));
        EXPECT_EQ(w.sat.ConsultarSAT, nullptr);
    }
    // A file the build does not choose is never loaded, not even as a fallback.
    for (const QString& file : {QStringLiteral("SAT_x64.DLL"), QStringLiteral("SAT.DLL")}) {
        // Looks only at files that exist and are not the expected one. In both_32 that is
        // SAT_x64.DLL; in x64_only_32 nothing is expected, so the single file present must also
        // have stayed unloaded.
        if (QFile::exists(program.path(file)) && (!c.expectLoaded || file != QLatin1String(c.expectLoaded))) {
            EXPECT_FALSE(loadedInProcess(program.path(file))) << file.toStdString();
        }
    }
    // In every case the window starts on the home page with an empty status line.
    EXPECT_EQ(w.pageStack->currentIndex(), 0);
    EXPECT_EQ(w.statusLineLabel->text(), QString());
    EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), QString());
}

// Read in pairs by folder content: the 64-bit build tries SAT_x64.DLL and then SAT.DLL, the 32-bit
// build looks for SAT.DLL alone. So x64_only loads on 64 bits but is "not found" on 32, and
// broken_x64 is an error on 64 bits but goes unnoticed on 32.
const StartupCase kStartupCases[] = {
    {"x64_only_64", BuildFlavor::build64(), Present::X64, "SAT_x64.DLL", false, false},
    {"plain_only_64", BuildFlavor::build64(), Present::Plain, "SAT.DLL", false, false},
    {"both_64", BuildFlavor::build64(), Present::Both, "SAT_x64.DLL", false, false},
    {"broken_x64_64", BuildFlavor::build64(), Present::BrokenX64PlainGood, nullptr, false, true},
    {"neither_64", BuildFlavor::build64(), Present::Neither, nullptr, true, false},
    {"folder_x64_64", BuildFlavor::build64(), Present::FolderX64PlainGood, "SAT.DLL", false, false},
    {"link_x64_64", BuildFlavor::build64(), Present::LinkX64, "SAT_x64.DLL", false, false},
    {"folder_x64_32", BuildFlavor::build32(), Present::FolderX64PlainGood, "SAT.DLL", false, false},
    {"x64_only_32", BuildFlavor::build32(), Present::X64, nullptr, true, false},
    {"plain_only_32", BuildFlavor::build32(), Present::Plain, "SAT.DLL", false, false},
    {"both_32", BuildFlavor::build32(), Present::Both, "SAT.DLL", false, false},
    {"broken_x64_32", BuildFlavor::build32(), Present::BrokenX64PlainGood, "SAT.DLL", false, false},
    {"neither_32", BuildFlavor::build32(), Present::Neither, nullptr, true, false},
};

// The name of the row becomes the suffix of the test name, so it must be unique and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Startup, StartupTable, ::testing::ValuesIn(kStartupCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// start only records the wish to end, because no message loop runs yet. This test runs the loop
// and checks that the wish is carried out with exit code 0.
TEST(Startup, NoLibraryEndsTheProgramAsSoonAsTheMessageLoopStarts)
{
    TestProgram program;
    program.ui.expectMessage(QStringLiteral("Erro: DLL não foi encotrada."));
    MainWindow& w = program.start();
    // Has to be fatal: without the request the loop below would have nothing but the timer to end
    // it.
    ASSERT_TRUE(w.terminateRequested());
    bool timedOut = false;
    // Ends the loop after three seconds if the program does not. The flag and the exit code 1 tell
    // that ending apart from the program's own, which gives 0.
    QTimer::singleShot(3000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    // The box was already shown during start. The comparison of messages after the loop makes sure
    // that ending the program does not show it a second time.
    const int result = QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(program.ui.messages(), QStringList{QStringLiteral("Erro: DLL não foi encotrada.")});
}

// partial_sat.c defines only ConsultarSAT and AtivarSAT. A missing export must leave just its own
// entry null and raise no box, so the operations that do exist can still be used.
TEST(Startup, LibraryLackingSomeNamesLoadsWithOnlyThoseEntriesEmpty)
{
    TestProgram program;
    QFile::copy(QStringLiteral(PARTIAL_SAT_PATH), program.path("SAT_x64.DLL"));
    MainWindow& w = program.start(BuildFlavor::build64());
    EXPECT_TRUE(program.ui.messages().isEmpty());
    ASSERT_TRUE(w.sat.loaded());
    // No version note: the version is empty, nothing after "Versão: ".
    EXPECT_EQ(w.homePage->libraryVersionLabel->text(), QStringLiteral("DLL: SAT_x64.DLL(64 bits) - Versão: "));
    EXPECT_NE(w.sat.ConsultarSAT, nullptr);
    EXPECT_NE(w.sat.AtivarSAT, nullptr);
    // The entries have different function types, so they are cast to one pointer type to be
    // compared in a single loop. A newly bound device function belongs in this list too, unless
    // the partial library exports it.
    const void* empty[] = {
        reinterpret_cast<const void*>(w.sat.TesteFimAFim), reinterpret_cast<const void*>(w.sat.ConsultarStatusOperacional),
        reinterpret_cast<const void*>(w.sat.ConsultarNumeroSessao), reinterpret_cast<const void*>(w.sat.AssociarAssinatura),
        reinterpret_cast<const void*>(w.sat.AtualizarSoftwareSAT), reinterpret_cast<const void*>(w.sat.ExtrairLogs),
        reinterpret_cast<const void*>(w.sat.BloquearSAT), reinterpret_cast<const void*>(w.sat.DesbloquearSAT),
        reinterpret_cast<const void*>(w.sat.TrocarCodigoDeAtivacao),
        reinterpret_cast<const void*>(w.sat.ConfigurarInterfaceDeRede),
        reinterpret_cast<const void*>(w.sat.ConsultarUltimaSessaoFiscal)};
    for (const void* entry : empty)
        EXPECT_EQ(entry, nullptr);
}

// The context is put together by hand because programFile must name a file that does not exist;
// everything else is borrowed from the TestProgram. The expected text is the system's own message
// for a missing file.
TEST(Startup, ProgramVersionThatCannotBeReadShowsTheSystemErrorAndSkipsTheRest)
{
    TestProgram program;
    program.addEmulator("SAT_x64.DLL");
    AppContext context;
    context.exeDir = program.exeDir.path();
    context.programFile = program.path("no-such-program");
    context.flavor = BuildFlavor::build64();
    context.ui = &program.ui;
    context.clock = &program.clock;
    context.vault = program.vault.get();
    program.ui.expectMessage(QStringLiteral("No such file or directory"));
    auto w = startProgram(context);
    EXPECT_EQ(program.ui.messages(), QStringList{QStringLiteral("No such file or directory")});
    // The library was not loaded: the creation stopped at the caption.
    EXPECT_FALSE(w->sat.loaded());
    // A complete preparation puts 27 entries in this list, so zero shows that the pages were not
    // prepared either.
    EXPECT_EQ(w->activationPage->ufList->count(), 0);
}

// The window as the user first sees it: names, captions, sizes and order of the side bar, the
// pages and their frames, held by one table each.
TEST(MainWindow, SideBarHoldsTwelveButtonsAndTheLogoInOrder)
{
    // The library is present so that start-up brings no error box and the window is built in full.
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();

    // Object name and caption of each entry from top to bottom. Image1 is the logo, whose caption
    // is never compared because it is not a button.
    const QList<QPair<QString, QString>> expected = {
        {"BtnPrincipal", "SAT - VORLA"},
        {"BtnConfRede", "Config. da Rede"},
        {"BtnAtivacao", "Ativação do SAT"},
        {"BtnAssocAssin", "Associar Aplic. Comercial"},
        {"BtnTestefimafim", "Testes"},
        {"BitBtnStatus", "Status"},
        {"BitLogs", "Extrair Logs"},
        {"BtnCodAtivacao", "Trocar Cód. Ativação"},
        {"BtnBloquearSAT", "Bloquear/Desbloquear"},
        {"BitAtualizaSW", "Atualizar SW Básico"},
        {"Image1", ""},
        {"BitSuperLog", "SuperLog"},
        {"BtnSair", "Sair"},
    };
    QLayout* side = w.sideBar->layout();
    // Layout items without a widget, such as spacers, are left out, so the positions match the
    // table.
    QList<QWidget*> order;
    for (int i = 0; i < side->count(); ++i)
        if (QWidget* widget = side->itemAt(i)->widget())
            order << widget;
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(order.size(), expected.size());
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->objectName(), expected[i].first) << i;
        if (auto* button = qobject_cast<QPushButton*>(order[i])) {
            EXPECT_EQ(button->text(), expected[i].second);
            EXPECT_EQ(button->accessibleName(), expected[i].second);
            EXPECT_EQ(button->size(), QSize(130, 29));
            EXPECT_TRUE(button->isEnabled());
        } else {
            // Reached for the entry that is no push button, the logo. A null pixmap would mean
            // that its picture could not be loaded.
            EXPECT_EQ(order[i]->size(), QSize(124, 59));
            EXPECT_FALSE(static_cast<QLabel*>(order[i])->pixmap().isNull());
        }
    }
    EXPECT_EQ(w.sideBar->width(), 132);
    EXPECT_EQ(w.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(w.font().pixelSize(), 11);
    EXPECT_FALSE(w.windowIcon().isNull());
}

TEST(MainWindow, SideBarButtonsShowTheirPages)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // The numbers are positions in the page stack and match the row order of the page table in the
    // next test: 6 is TabConfRede, 9 is TavAtualizaSW. Inserting a page shifts them in both
    // places.
    const QList<QPair<QPushButton*, int>> buttons = {
        {w.networkPageButton, 6}, {w.activationPageButton, 2}, {w.associationPageButton, 3}, {w.testsPageButton, 5},
        {w.codeChangePageButton, 1}, {w.blockPageButton, 4}, {w.softwareUpdatePageButton, 9},
    };
    for (const auto& [button, page] : buttons) {
        button->click();
        EXPECT_EQ(w.pageStack->currentIndex(), page) << button->objectName().toStdString();
    }
}

TEST(MainWindow, PagesCarryTheirHeadersAndNotices)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();

    // Shared by the three pages that need an activated device. The empty strings at both ends are
    // blank lines of the notice and count in the comparison.
    const QStringList afterActivation = {"", "ATENÇÃO:", " ", "ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. ", ""};
    struct Row {
        QString name;
        QString caption;
        QStringList notice;
    };
    // The row's position is the page's index in the stack. An empty notice list means that the
    // page has no notice widget at all, not one with empty text.
    const QList<Row> rows = {
        {"TabVorla", "SAT VORLA", {}},
        {"TabCodAtiva", "CÓDIGO DE ATIVAÇÃO", afterActivation},
        {"TabAtivar", "ATIVAÇÃO DO SAT",
         {"", "ATENÇÃO:", " ", "ESTA FUNÇÃO DEVE SER USADA APENAS ENQUANTO O SAT NÃO ESTIVER ATIVADO.", ""}},
        {"TabAssocAss", "ASSOCIAR APLIC. COMERCIAL", afterActivation},
        {"TabBloq", "BLOQUEAR/DESBLOQUEAR",
         {"", "ATENÇÃO: ", "ESTAS OPÇÕES REFEREM-SE APENAS AO BLOQUEIO PELO CONTRIBUINTE. AS ",
          "MESMAS NÃO TEM  EFEITO PARA CASOS  DE BLOQUEIO PELA SEFAZ, OU ",
          "BLOQUEIO AUTONOMO OU BLOQUEIO DEVIDO A ERRO DO CÓDIGO DE ", "ATIVAÇÃO.", "", ""}},
        {"TabTeste", "", {}},
        {"TabConfRede", "CONFIGURAÇÕES DE REDE", {}},
        {"TabStatus", "STATUS OPERACIONAL", {}},
        {"TabLog", "EXTRAÇÃO DOS LOGS", {}},
        {"TavAtualizaSW", "ATUALIZAR SOFTWARE BÁSICO", afterActivation},
    };
    ASSERT_EQ(w.pageStack->count(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Adds the page's number and name to each failure in the loop, which would otherwise show
        // only the differing values.
        SCOPED_TRACE(::testing::Message() << "page " << i << " " << rows[i].name.toStdString());
        auto* page = qobject_cast<PageFrame*>(w.pageStack->widget(i));
        // Not fatal: a page of the wrong type is reported and skipped, so the remaining pages are
        // still checked.
        EXPECT_NE(page, nullptr);
        if (!page)
            continue;
        EXPECT_EQ(page->objectName(), rows[i].name);
        EXPECT_EQ(page->caption(), rows[i].caption);
        // Equal minimum and maximum heights fix the header at 25 pixels whatever the layout does.
        EXPECT_EQ(page->header()->maximumHeight(), 25);
        EXPECT_EQ(page->header()->minimumHeight(), 25);
        EXPECT_TRUE(page->header()->font().bold());
        EXPECT_EQ(page->header()->font().pixelSize(), 16);
        if (rows[i].notice.isEmpty()) {
            EXPECT_EQ(page->notice(), nullptr);
        } else if (page->notice() == nullptr) {
            ADD_FAILURE() << "the page has no notice";
        } else {
            // Lines are joined with a line feed, so a leading "" in the table becomes an empty
            // first line in the widget.
            EXPECT_EQ(page->notice()->toPlainText(), rows[i].notice.join('\n'));
            EXPECT_EQ(page->notice()->font().family(), QStringLiteral("Lucida Console"));
            EXPECT_EQ(page->notice()->font().pixelSize(), 12);
            EXPECT_EQ(page->notice()->palette().color(QPalette::Text), QColor(0, 128, 0));
        }
    }
    EXPECT_EQ(w.testsPage->header()->objectName(), QStringLiteral("Panel4"));
    EXPECT_EQ(w.logPage->header()->objectName(), QStringLiteral("Panel11"));
}

TEST(MainWindow, WindowPreparationPreparesThePages)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    EXPECT_EQ(w.homePage->companyLabel->text(), QStringLiteral("Vorla Informática"));
    // The positions matter beyond this list, because the parameter file stores the position and
    // not the letters: 25 means SP. A changed order would give stored values another meaning.
    // Fatal, since the items are read by index next.
    ASSERT_EQ(w.activationPage->ufList->count(), 27);
    EXPECT_EQ(w.activationPage->ufList->itemText(0), QStringLiteral("AC"));
    EXPECT_EQ(w.activationPage->ufList->itemText(25), QStringLiteral("SP"));
    EXPECT_EQ(w.activationPage->ufList->itemText(26), QStringLiteral("TO"));
    for (QLineEdit* edit : {w.networkPage->accessPasswordEdit, w.networkPage->wifiPasswordEdit, w.networkPage->proxyPasswordEdit})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();
    EXPECT_EQ(w.testsPage->resultMemo->height(), 305);
    EXPECT_FALSE(w.codePromptDialog->confirmedCode().has_value());
    EXPECT_TRUE(w.lastCall.sessionNumber.isEmpty());
    // This window is never shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the label would appear along with its page, which is what has to be false.
    EXPECT_FALSE(w.homePage->deviceStateLabel->isVisibleTo(w.homePage));
}

// On resizing: the picture and the button follow page 0's size, negative offsets included,
// with divisions truncated toward zero.
TEST(MainWindow, ResizeCentresPictureAndButton)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    struct Row {
        QSize page;
        QPoint picture;
        int buttonLeft;
    };
    // The picture is 200 pixels square: left is (width - 200) / 2 and top is (height - 200) * 2 /
    // 3, so 552 x 390 gives 176 and 380 / 3 = 126. The button's left edges fit (width - 139) / 2:
    // 413 / 2 = 206, and -39 / 2 = -19.
    const Row rows[] = {
        {{552, 390}, {176, 126}, 206},
        {{201, 199}, {0, 0}, 31},       // (-1 * 2) / 3 is 0, not -1
        {{100, 150}, {-50, -33}, -19},  // partly out of view, never clamped
        {{0, 0}, {-100, -133}, -69},
    };
    // Taken before any resizing, since centring may move the button sideways only.
    const int buttonTop = w.homePage->queryButton->y();
    for (const Row& r : rows) {
        w.homePage->resize(r.page);
        // Called directly because Qt holds back resize events for a widget that is not shown.
        w.homePage->centreContents();
        EXPECT_EQ(w.homePage->devicePicture->pos(), r.picture) << r.page.width() << "x" << r.page.height();
        EXPECT_EQ(w.homePage->devicePicture->size(), QSize(200, 200));
        EXPECT_EQ(w.homePage->queryButton->x(), r.buttonLeft);
        EXPECT_EQ(w.homePage->queryButton->y(), buttonTop);
    }
}

TEST(MainWindow, ResizingTheWindowKeepsThePictureCentredOnPageZero)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // Needed here, unlike in the table test: the resize events reach the page only once the window
    // is visible.
    w.show();
    // The placement itself is held by the table above; here the window's own resizing must
    // bring it about, so placing again changes nothing.
    QList<QPoint> placed;
    for (const QSize size : {QSize(684, 465), QSize(900, 700), QSize(250, 200)}) {
        w.resize(size);
        // Lets the pending layout and resize events arrive before the positions are read.
        QApplication::processEvents();
        const QPoint picture = w.homePage->devicePicture->pos();
        const int button = w.homePage->queryButton->x();
        w.homePage->centreContents();
        EXPECT_EQ(w.homePage->devicePicture->pos(), picture);
        EXPECT_EQ(w.homePage->queryButton->x(), button);
        placed << picture;
    }
    // Guards against an empty success: a picture that never moved would pass each comparison in
    // the loop.
    EXPECT_NE(placed[0], placed[1]);
    EXPECT_NE(placed[1], placed[2]);
    w.exitButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, WaitCursorShowsTheWaitingTextAndDefaultClearsIt)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.showWaitCursor();
    EXPECT_EQ(w.statusLineLabel->text(), QStringLiteral("Aguardando retorno do SAT ..."));
    // Fatal, because the pointer is used on the next line; it is null when no override cursor is
    // set.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    w.restoreCursor();
    EXPECT_EQ(w.statusLineLabel->text(), QString());
    // Override cursors form a stack for the whole application. Null here means that restoreCursor
    // took off exactly what showWaitCursor had put on.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindow, OpenUrlGoesToTheShell)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // Nothing is opened: the test's interaction object records the request, and its kind "url"
    // sets it apart from a message box.
    w.openUrl(program.path("CFe.xml"));
    ASSERT_EQ(program.ui.shown.size(), 1);
    EXPECT_EQ(program.ui.shown[0].kind, QStringLiteral("url"));
    EXPECT_EQ(program.ui.shown[0].text, program.path("CFe.xml"));
}

} // namespace

namespace {

TEST(MainWindow, EnterOnAPagePressesItsDefaultButton)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.show();
    w.blockPageButton->click();
    QApplication::processEvents();
    // Both buttons are counted, so that Enter pressing the wrong one, or both, is noticed.
    int unblock = 0, block = 0;
    QObject::connect(w.blockPage->unblockButton, &QPushButton::clicked, [&] { ++unblock; });
    QObject::connect(w.blockPage->blockButton, &QPushButton::clicked, [&] { ++block; });
    // The code field is empty: the unblock request refuses the short code.
    program.ui.expectMessage(kShortCode);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    // The refusal box appears inside that call, which is why it is queued beforehand.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.blockPage->activationCodeEdit, &enter);
    EXPECT_EQ(unblock, 1);
    EXPECT_EQ(block, 0);
    w.close();
}

} // namespace
