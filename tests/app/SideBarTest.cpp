/*
 * Checks, through one table-driven test, that clicking a side-bar button brings its page back to a
 * fresh state, whatever was left in its fields. A single window runs through every row: the row
 * dirties its page, the test clicks the button, and the row then checks the page, its fields and,
 * where given, the focus. The parameter store is filled once before the first row, so the expected
 * field values come from there or are empty. As the window is shared, each row begins from the
 * home page, and messages shown by any row add up to one check at the end.
 */
#include "store/ParameterStore.h"
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// What each side-bar button that prepares its page empties, fills from the store and focuses.
// Every field starts dirty; the store holds a taxpayer, UF "RJ" (position 18), a software house
// and a signature.
struct ResetRow {
    // The button's object name, used both to find it in the window and to label the failures of
    // its row.
    const char* button;
    // Called after the click and compared with the stack's current widget. The lambdas spell out
    // their return type because the rows' pages have different types and must all convert to
    // QWidget*.
    std::function<QWidget*(MainWindow&)> page;
    // Runs before the click, while the home page is showing. It reaches the page through the
    // window, so the page already exists when the button is clicked and the click has to reset it,
    // not merely build it.
    std::function<void(MainWindow&)> dirty;
    std::function<void(MainWindow&)> check;
    std::function<QWidget*(MainWindow&)> focus; // nullptr: nothing in particular
};

TEST(SideBar, EachEntryResetsItsPage)
{
    // A row with nullptr as its last entry leaves the focus unchecked.
    const ResetRow rows[] = {
        {"BtnAtivacao", [](MainWindow& w) -> QWidget* { return w.activationPage; },
         [](MainWindow& w) {
             w.activationPage->activationCodeEdit->setText(QStringLiteral("sujo1234"));
             w.activationPage->activationCodeConfirmEdit->setText(QStringLiteral("sujo1234"));
             // Button 2 is checked here because the reset goes back to id 0; a dirty value equal
             // to the reset value would prove nothing.
             w.activationPage->certificateTypeButtons->button(2)->setChecked(true);
             w.activationPage->taxpayerCnpjEdit->setValue(QStringLiteral("99999999999999"));
             // Index 3 differs from the stored position 18, so "RJ" can appear in the check only
             // if the click selected the stored UF again.
             w.activationPage->ufList->setCurrentIndex(3);
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.activationPage->activationCodeEdit->text(), QString());
             EXPECT_EQ(w.activationPage->activationCodeConfirmEdit->text(), QString());
             EXPECT_EQ(w.activationPage->certificateTypeButtons->checkedId(), 0);
             EXPECT_EQ(w.activationPage->taxpayerCnpjEdit->value(), kTaxpayerCnpj);
             EXPECT_EQ(w.activationPage->ufList->currentText(), QStringLiteral("RJ"));
         },
         [](MainWindow& w) -> QWidget* { return w.activationPage->activationCodeEdit; }},
        {"BtnAssocAssin", [](MainWindow& w) -> QWidget* { return w.associationPage; },
         [](MainWindow& w) {
             w.associationPage->activationCodeEdit->setText(QStringLiteral("sujo1234"));
             w.associationPage->taxpayerCnpjEdit->setValue(QStringLiteral("99999999999999"));
             w.associationPage->softwareHouseCnpjEdit->setValue(QStringLiteral("99999999999999"));
             w.associationPage->signature->edit->setText(QStringLiteral("suja"));
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.associationPage->activationCodeEdit->text(), QString());
             EXPECT_EQ(w.associationPage->taxpayerCnpjEdit->value(), kTaxpayerCnpj);
             EXPECT_EQ(w.associationPage->softwareHouseCnpjEdit->value(), kCnpjSoftwareHouse);
             EXPECT_EQ(w.associationPage->signature->edit->text(), QStringLiteral("assinatura guardada"));
         },
         [](MainWindow& w) -> QWidget* { return w.associationPage->activationCodeEdit; }},
        {"BtnTestefimafim", [](MainWindow& w) -> QWidget* { return w.testsPage; },
         [](MainWindow& w) {
             w.testsPage->setCaption(QStringLiteral("FimAFim Ativação"));
             w.testsPage->resultMemo->setPlainText(QStringLiteral("<CFe/>"));
             w.testsPage->openInBrowserButton->setEnabled(true);
             // The status line belongs to the window and not to the page, so this entry has to
             // clear something outside its own page as well.
             w.showStatus("1|09000|Emitido com sucesso||");
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.testsPage->caption(), QString());
             EXPECT_EQ(w.testsPage->resultMemo->toPlainText(), QString());
             EXPECT_FALSE(w.testsPage->openInBrowserButton->isEnabled());
             EXPECT_EQ(w.statusLineLabel->text(), QString());
         },
         nullptr},
        {"BtnCodAtivacao", [](MainWindow& w) -> QWidget* { return w.codeChangePage; },
         [](MainWindow& w) {
             w.codeChangePage->currentCodeEdit->setText(QStringLiteral("sujo1234"));
             w.codeChangePage->newCodeEdit->setText(QStringLiteral("sujo1234"));
             w.codeChangePage->newCodeConfirmEdit->setText(QStringLiteral("sujo1234"));
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.codeChangePage->currentCodeEdit->text(), QString());
             EXPECT_EQ(w.codeChangePage->newCodeEdit->text(), QString());
             EXPECT_EQ(w.codeChangePage->newCodeConfirmEdit->text(), QString());
         },
         nullptr},
        {"BtnBloquearSAT", [](MainWindow& w) -> QWidget* { return w.blockPage; },
         [](MainWindow& w) { w.blockPage->activationCodeEdit->setText(QStringLiteral("sujo1234")); },
         [](MainWindow& w) { EXPECT_EQ(w.blockPage->activationCodeEdit->text(), QString()); },
         [](MainWindow& w) -> QWidget* { return w.blockPage->activationCodeEdit; }},
        {"BitAtualizaSW", [](MainWindow& w) -> QWidget* { return w.softwareUpdatePage; },
         [](MainWindow& w) { w.softwareUpdatePage->activationCodeEdit->setText(QStringLiteral("sujo1234")); },
         [](MainWindow& w) { EXPECT_EQ(w.softwareUpdatePage->activationCodeEdit->text(), QString()); },
         [](MainWindow& w) -> QWidget* { return w.softwareUpdatePage->activationCodeEdit; }},
    };

    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // Written after start-up and before any row. The dirty CNPJs and signature differ from these
    // values, so a page that kept its old text would fail.
    w.store().edit([&] {
        w.store().setStringValue(ParameterField::CNPJContribuinte, kTaxpayerCnpj);
        w.store().setIntValue(ParameterField::uf, 18);
        w.store().setStringValue(ParameterField::CNPJSH, kCnpjSoftwareHouse);
        w.store().setStringValue(ParameterField::Assinatura, QStringLiteral("assinatura guardada"));
    });
    // QApplication::focusWidget() gives a widget only while a window of the program is active, so
    // the window is shown and activated, and the pending events are handled, before any focus is
    // compared.
    w.show();
    w.activateWindow();
    QApplication::processEvents();

    for (const ResetRow& r : rows) {
        SCOPED_TRACE(r.button);
        w.homeButton->click(); // start from another page
        r.dirty(w);
        auto* button = w.findChild<QPushButton*>(QLatin1String(r.button));
        // A missing button fails its own row and the loop goes on, so the other rows still report.
        EXPECT_NE(button, nullptr);
        if (!button)
            continue;
        button->click();
        EXPECT_EQ(w.pageStack->currentWidget(), r.page(w));
        r.check(w);
        // An empty std::function converts to false; calling it would throw.
        if (r.focus) {
            EXPECT_EQ(QApplication::focusWidget(), r.focus(w));
        }
    }
    // Covers all rows at once: resetting a page must not open a message.
    EXPECT_TRUE(program.ui.shown.isEmpty());
}

} // namespace
