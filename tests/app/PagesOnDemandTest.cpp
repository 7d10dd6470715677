// Start-up builds the side bar, the home page and the status bar; every other page and dialog is
// built the first time it is reached, in its own place, and is then the page it always was.
#include "PageFrame.h"
#include "TestsPage.h"
#include "TestProgram.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QList<int> builtPages(MainWindow& w)
{
    QList<int> built;
    for (int i = 0; i < w.PageControl->count(); ++i)
        if (w.PageControl->isBuilt(i))
            built << i;
    return built;
}

TEST(PagesOnDemand, StartUpBuildsOnlyTheHomePageAndNoDialog)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    EXPECT_EQ(w.PageControl->count(), 10);
    EXPECT_EQ(builtPages(w), QList<int>{0});
    EXPECT_EQ(w.findChildren<PageFrame*>().size(), 1);
    EXPECT_FALSE(w.FValida.built());
    EXPECT_FALSE(w.FFimAFim.built());
    EXPECT_FALSE(w.FMSefaz.built());
}

// Each side-bar entry builds its own page, in its own place, and nothing else but what that page
// needs (the tests page its data dialog, every page the code prompt).
TEST(PagesOnDemand, ASideBarEntryBuildsItsPageInItsPlace)
{
    struct Row {
        QPushButton* MainWindow::*button;
        int index;
        const char* name;
    };
    const Row rows[] = {
        {&MainWindow::BtnCodAtivacao, 1, "TabCodAtiva"}, {&MainWindow::BtnAtivacao, 2, "TabAtivar"},
        {&MainWindow::BtnAssocAssin, 3, "TabAssocAss"},  {&MainWindow::BtnBloquearSAT, 4, "TabBloq"},
        {&MainWindow::BtnTestefimafim, 5, "TabTeste"},   {&MainWindow::BtnConfRede, 6, "TabConfRede"},
        {&MainWindow::BitAtualizaSW, 9, "TavAtualizaSW"},
    };
    for (const Row& r : rows) {
        TestProgram program;
        program.addEmulator();
        MainWindow& w = program.start();
        (w.*r.button)->click();
        EXPECT_EQ(builtPages(w), (QList<int>{0, r.index})) << r.name;
        EXPECT_EQ(w.PageControl->currentIndex(), r.index) << r.name;
        EXPECT_EQ(w.PageControl->currentWidget()->objectName(), QLatin1String(r.name));
        EXPECT_TRUE(w.FValida.built()) << r.name;
        EXPECT_EQ(w.FFimAFim.built(), r.index == 5) << r.name;
        // Reaching it again gives the same page.
        EXPECT_EQ(w.PageControl->widget(r.index), w.PageControl->currentWidget());
    }
}

// The session field of the tests page shows the number of the last call, also when the page is
// built after that call.
TEST(PagesOnDemand, ATestsPageBuiltAfterACallShowsItsSessionNumber)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.BtnPrincipal->click(); // the home query calls the device
    ASSERT_FALSE(w.lastCall.sessionNumber.isEmpty());
    ASSERT_FALSE(w.tabTeste.built());
    EXPECT_EQ(w.tabTeste->Edit1->text(), w.lastCall.sessionNumber);
    const QString first = w.lastCall.sessionNumber;
    w.BtnPrincipal->click();
    ASSERT_NE(w.lastCall.sessionNumber, first);
    EXPECT_EQ(w.tabTeste->Edit1->text(), w.lastCall.sessionNumber);
}

// The widgets Tab visits, from the first side-bar button round to it.
QStringList tabOrder(MainWindow& w)
{
    QStringList names;
    QWidget* x = w.BtnPrincipal;
    do {
        x = x->nextInFocusChain();
        if (x->isVisibleTo(&w) && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus))
            names << x->objectName();
    } while (x != w.BtnPrincipal && names.size() < 1000);
    return names;
}

// The Tab order of a page does not depend on when it, or any other page, was built.
TEST(PagesOnDemand, TabOrderDoesNotDependOnWhenPagesAreBuilt)
{
    for (QPushButton* MainWindow::*button :
         {&MainWindow::BtnConfRede, &MainWindow::BtnAtivacao, &MainWindow::BtnAssocAssin,
          &MainWindow::BtnTestefimafim, &MainWindow::BtnCodAtivacao, &MainWindow::BtnBloquearSAT}) {
        TestProgram late;
        late.addEmulator();
        MainWindow& a = late.start();
        (a.*button)->click(); // only this page built, last of all
        TestProgram early;
        early.addEmulator();
        MainWindow& b = early.start();
        for (int i = b.PageControl->count() - 1; i > 0; --i)
            b.PageControl->widget(i); // every page, backwards
        (b.*button)->click();
        const QStringList order = tabOrder(a);
        EXPECT_EQ(order, tabOrder(b)) << (a.*button)->objectName().toStdString();
        // The side bar, then the page's own fields.
        const int sair = order.indexOf(QStringLiteral("BtnSair"));
        ASSERT_GE(sair, 0);
        ASSERT_LT(sair + 1, order.size());
        EXPECT_NE(a.PageControl->currentWidget()->findChild<QWidget*>(order.at(sair + 1)), nullptr)
            << order.at(sair + 1).toStdString();
    }
}

} // namespace
