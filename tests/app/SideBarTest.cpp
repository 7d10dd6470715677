#include "ParameterStore.h"
#include "AssociationPage.h"
#include "ActivationPage.h"
#include "BlockPage.h"
#include "CodeChangePage.h"
#include "TestsPage.h"
#include "SoftwareUpdatePage.h"
#include "TestProgram.h"
#include "Controls.h"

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
    const char* button;
    std::function<QWidget*(MainWindow&)> page;
    std::function<void(MainWindow&)> dirty;
    std::function<void(MainWindow&)> check;
    std::function<QWidget*(MainWindow&)> focus; // nullptr: nothing in particular
};

TEST(SideBar, EachEntryResetsItsPage)
{
    const ResetRow rows[] = {
        {"BtnAtivacao", [](MainWindow& w) -> QWidget* { return w.tabAtivar; },
         [](MainWindow& w) {
             w.tabAtivar->EdtCodAtiv2->setText(QStringLiteral("sujo1234"));
             w.tabAtivar->EdtCodAtiv2Conf->setText(QStringLiteral("sujo1234"));
             w.tabAtivar->rgTipoCertItems->button(2)->setChecked(true);
             w.tabAtivar->EdtCNPJContrib->setValue(QStringLiteral("99999999999999"));
             w.tabAtivar->cbo->setCurrentIndex(3);
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.tabAtivar->EdtCodAtiv2->text(), QString());
             EXPECT_EQ(w.tabAtivar->EdtCodAtiv2Conf->text(), QString());
             EXPECT_EQ(w.tabAtivar->rgTipoCertItems->checkedId(), 0);
             EXPECT_EQ(w.tabAtivar->EdtCNPJContrib->value(), kCnpjContribuinte);
             EXPECT_EQ(w.tabAtivar->cbo->currentText(), QStringLiteral("RJ"));
         },
         [](MainWindow& w) -> QWidget* { return w.tabAtivar->EdtCodAtiv2; }},
        {"BtnAssocAssin", [](MainWindow& w) -> QWidget* { return w.tabAssocAss; },
         [](MainWindow& w) {
             w.tabAssocAss->EdtCodAtiv3->setText(QStringLiteral("sujo1234"));
             w.tabAssocAss->EdtCNPJContrib2->setValue(QStringLiteral("99999999999999"));
             w.tabAssocAss->EdtCNPJSw->setValue(QStringLiteral("99999999999999"));
             w.tabAssocAss->EdtAssinatura->setText(QStringLiteral("suja"));
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.tabAssocAss->EdtCodAtiv3->text(), QString());
             EXPECT_EQ(w.tabAssocAss->EdtCNPJContrib2->value(), kCnpjContribuinte);
             EXPECT_EQ(w.tabAssocAss->EdtCNPJSw->value(), kCnpjSoftwareHouse);
             EXPECT_EQ(w.tabAssocAss->EdtAssinatura->text(), QStringLiteral("assinatura guardada"));
         },
         [](MainWindow& w) -> QWidget* { return w.tabAssocAss->EdtCodAtiv3; }},
        {"BtnTestefimafim", [](MainWindow& w) -> QWidget* { return w.tabTeste; },
         [](MainWindow& w) {
             w.tabTeste->setCaption(QStringLiteral("FimAFim Ativação"));
             w.tabTeste->MemoCFe->setPlainText(QStringLiteral("<CFe/>"));
             w.tabTeste->BtnNaveg->setEnabled(true);
             w.mostrastatus("1|09000|Emitido com sucesso||");
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.tabTeste->caption(), QString());
             EXPECT_EQ(w.tabTeste->MemoCFe->toPlainText(), QString());
             EXPECT_FALSE(w.tabTeste->BtnNaveg->isEnabled());
             EXPECT_EQ(w.StatusPanel0->text(), QString());
         },
         nullptr},
        {"BtnCodAtivacao", [](MainWindow& w) -> QWidget* { return w.tabCodAtiva; },
         [](MainWindow& w) {
             w.tabCodAtiva->EdtCodigo->setText(QStringLiteral("sujo1234"));
             w.tabCodAtiva->EdtNovoCodigo->setText(QStringLiteral("sujo1234"));
             w.tabCodAtiva->EdtNovoCodigo2->setText(QStringLiteral("sujo1234"));
         },
         [](MainWindow& w) {
             EXPECT_EQ(w.tabCodAtiva->EdtCodigo->text(), QString());
             EXPECT_EQ(w.tabCodAtiva->EdtNovoCodigo->text(), QString());
             EXPECT_EQ(w.tabCodAtiva->EdtNovoCodigo2->text(), QString());
         },
         nullptr},
        {"BtnBloquearSAT", [](MainWindow& w) -> QWidget* { return w.tabBloq; },
         [](MainWindow& w) { w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("sujo1234")); },
         [](MainWindow& w) { EXPECT_EQ(w.tabBloq->EdtCodAtiv6->text(), QString()); },
         [](MainWindow& w) -> QWidget* { return w.tabBloq->EdtCodAtiv6; }},
        {"BitAtualizaSW", [](MainWindow& w) -> QWidget* { return w.tavAtualizaSW; },
         [](MainWindow& w) { w.tavAtualizaSW->EdtCodAtiv7->setText(QStringLiteral("sujo1234")); },
         [](MainWindow& w) { EXPECT_EQ(w.tavAtualizaSW->EdtCodAtiv7->text(), QString()); },
         [](MainWindow& w) -> QWidget* { return w.tavAtualizaSW->EdtCodAtiv7; }},
    };

    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.cds().Open();
    w.cds().First();
    w.cds().Edit();
    w.cds().SetFieldAsString(Campo::CNPJContribuinte, kCnpjContribuinte);
    w.cds().SetFieldAsInteger(Campo::uf, 18);
    w.cds().SetFieldAsString(Campo::CNPJSH, kCnpjSoftwareHouse);
    w.cds().SetFieldAsString(Campo::Assinatura, QStringLiteral("assinatura guardada"));
    w.cds().Post();
    w.show();
    w.activateWindow();
    QApplication::processEvents();

    for (const ResetRow& r : rows) {
        SCOPED_TRACE(r.button);
        w.BtnPrincipal->click(); // start from another page
        r.dirty(w);
        auto* button = w.findChild<QPushButton*>(QLatin1String(r.button));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(w.PageControl->currentWidget(), r.page(w));
        r.check(w);
        if (r.focus) {
            EXPECT_EQ(QApplication::focusWidget(), r.focus(w));
        }
    }
    EXPECT_TRUE(program.ui.shown.isEmpty());
}

} // namespace
