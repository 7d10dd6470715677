// Start-up builds the side bar, the home page and the status bar; every other page and dialog is
// built the first time it is reached, in its own place, and is then the page it always was.
#include "widgets/PageFrame.h"
#include "pages/endtoend/TestsPage.h"
#include "tests/harness/TestProgram.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QList<int> builtPages(MainWindow& w)
{
    QList<int> built;
    for (int i = 0; i < w.pageStack->count(); ++i)
        if (w.pageStack->isBuilt(i))
            built << i;
    return built;
}

TEST(PagesOnDemand, StartUpBuildsOnlyTheHomePageAndNoDialog)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    EXPECT_EQ(w.pageStack->count(), 10);
    EXPECT_EQ(builtPages(w), QList<int>{0});
    EXPECT_EQ(w.findChildren<PageFrame*>().size(), 1);
    EXPECT_FALSE(w.codePromptDialog.built());
    EXPECT_FALSE(w.endToEndDataDialog.built());
    EXPECT_FALSE(w.sefazMessageDialog.built());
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
        {&MainWindow::codeChangePageButton, 1, "TabCodAtiva"}, {&MainWindow::activationPageButton, 2, "TabAtivar"},
        {&MainWindow::associationPageButton, 3, "TabAssocAss"},  {&MainWindow::blockPageButton, 4, "TabBloq"},
        {&MainWindow::testsPageButton, 5, "TabTeste"},   {&MainWindow::networkPageButton, 6, "TabConfRede"},
        {&MainWindow::softwareUpdatePageButton, 9, "TavAtualizaSW"},
    };
    for (const Row& r : rows) {
        TestProgram program;
        program.addEmulator();
        MainWindow& w = program.start();
        (w.*r.button)->click();
        EXPECT_EQ(builtPages(w), (QList<int>{0, r.index})) << r.name;
        EXPECT_EQ(w.pageStack->currentIndex(), r.index) << r.name;
        EXPECT_EQ(w.pageStack->currentWidget()->objectName(), QLatin1String(r.name));
        EXPECT_TRUE(w.codePromptDialog.built()) << r.name;
        EXPECT_EQ(w.endToEndDataDialog.built(), r.index == 5) << r.name;
        // Reaching it again gives the same page.
        EXPECT_EQ(w.pageStack->widget(r.index), w.pageStack->currentWidget());
    }
}

// The session field of the tests page shows the number of the last call, also when the page is
// built after that call.
TEST(PagesOnDemand, ATestsPageBuiltAfterACallShowsItsSessionNumber)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.homeButton->click(); // the home query calls the device
    ASSERT_FALSE(w.lastCall.sessionNumber.isEmpty());
    ASSERT_FALSE(w.testsPage.built());
    EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), w.lastCall.sessionNumber);
    const QString first = w.lastCall.sessionNumber;
    w.homeButton->click();
    ASSERT_NE(w.lastCall.sessionNumber, first);
    EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), w.lastCall.sessionNumber);
}

// The widgets Tab visits, from the first side-bar button round to it.
QStringList tabOrder(MainWindow& w)
{
    QStringList names;
    QWidget* x = w.homeButton;
    do {
        x = x->nextInFocusChain();
        if (x->isVisibleTo(&w) && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus))
            names << x->objectName();
    } while (x != w.homeButton && names.size() < 1000);
    return names;
}

// The Tab order of a page does not depend on when it, or any other page, was built.
TEST(PagesOnDemand, TabOrderDoesNotDependOnWhenPagesAreBuilt)
{
    for (QPushButton* MainWindow::*button :
         {&MainWindow::networkPageButton, &MainWindow::activationPageButton, &MainWindow::associationPageButton,
          &MainWindow::testsPageButton, &MainWindow::codeChangePageButton, &MainWindow::blockPageButton}) {
        TestProgram late;
        late.addEmulator();
        MainWindow& a = late.start();
        SCOPED_TRACE((a.*button)->objectName().toStdString());
        (a.*button)->click(); // only this page built, last of all
        TestProgram early;
        early.addEmulator();
        MainWindow& b = early.start();
        for (int i = b.pageStack->count() - 1; i > 0; --i)
            b.pageStack->widget(i); // every page, backwards
        (b.*button)->click();
        const QStringList order = tabOrder(a);
        EXPECT_EQ(order, tabOrder(b));
        // The side bar, then the page's own fields.
        const int exitPosition = order.indexOf(QStringLiteral("BtnSair"));
        EXPECT_GE(exitPosition, 0);
        EXPECT_LT(exitPosition + 1, order.size());
        if (exitPosition < 0 || exitPosition + 1 >= order.size())
            continue;
        EXPECT_NE(a.pageStack->currentWidget()->findChild<QWidget*>(order.at(exitPosition + 1)), nullptr)
            << order.at(exitPosition + 1).toStdString();
    }
}

} // namespace
