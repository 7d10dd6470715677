#include "ParameterStore.h"
#include "TabAssocAss.h"
#include "TabAtivar.h"
#include "TabBloq.h"
#include "TabCodAtiva.h"
#include "TabTeste.h"
#include "TavAtualizaSW.h"
#include "TestProgram.h"
#include "Widgets.h"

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
    std::function<QWidget*(TFAtivacao&)> page;
    std::function<void(TFAtivacao&)> dirty;
    std::function<void(TFAtivacao&)> check;
    std::function<QWidget*(TFAtivacao&)> focus; // nullptr: nothing in particular
};

TEST(SideBar, EachEntryResetsItsPage)
{
    const ResetRow rows[] = {
        {"BtnAtivacao", [](TFAtivacao& w) -> QWidget* { return w.tabAtivar; },
         [](TFAtivacao& w) {
             w.tabAtivar->EdtCodAtiv2->setText(QStringLiteral("sujo1234"));
             w.tabAtivar->EdtCodAtiv2Conf->setText(QStringLiteral("sujo1234"));
             w.tabAtivar->rgTipoCertItems->button(2)->setChecked(true);
             w.tabAtivar->EdtCNPJContrib->setValue(QStringLiteral("99999999999999"));
             w.tabAtivar->cbo->setCurrentIndex(3);
         },
         [](TFAtivacao& w) {
             EXPECT_EQ(w.tabAtivar->EdtCodAtiv2->text(), QString());
             EXPECT_EQ(w.tabAtivar->EdtCodAtiv2Conf->text(), QString());
             EXPECT_EQ(w.tabAtivar->rgTipoCertItems->checkedId(), 0);
             EXPECT_EQ(w.tabAtivar->EdtCNPJContrib->value(), QStringLiteral("11222333000181"));
             EXPECT_EQ(w.tabAtivar->cbo->currentText(), QStringLiteral("RJ"));
         },
         [](TFAtivacao& w) -> QWidget* { return w.tabAtivar->EdtCodAtiv2; }},
        {"BtnAssocAssin", [](TFAtivacao& w) -> QWidget* { return w.tabAssocAss; },
         [](TFAtivacao& w) {
             w.tabAssocAss->EdtCodAtiv3->setText(QStringLiteral("sujo1234"));
             w.tabAssocAss->EdtCNPJContrib2->setValue(QStringLiteral("99999999999999"));
             w.tabAssocAss->EdtCNPJSw->setValue(QStringLiteral("99999999999999"));
             w.tabAssocAss->EdtAssinatura->setText(QStringLiteral("suja"));
         },
         [](TFAtivacao& w) {
             EXPECT_EQ(w.tabAssocAss->EdtCodAtiv3->text(), QString());
             EXPECT_EQ(w.tabAssocAss->EdtCNPJContrib2->value(), QStringLiteral("11222333000181"));
             EXPECT_EQ(w.tabAssocAss->EdtCNPJSw->value(), QStringLiteral("16716114000172"));
             EXPECT_EQ(w.tabAssocAss->EdtAssinatura->text(), QStringLiteral("assinatura guardada"));
         },
         [](TFAtivacao& w) -> QWidget* { return w.tabAssocAss->EdtCodAtiv3; }},
        {"BtnTestefimafim", [](TFAtivacao& w) -> QWidget* { return w.tabTeste; },
         [](TFAtivacao& w) {
             w.tabTeste->setCaption(QStringLiteral("FimAFim Ativação"));
             w.tabTeste->MemoCFe->setPlainText(QStringLiteral("<CFe/>"));
             w.tabTeste->BtnNaveg->setEnabled(true);
             w.mostrastatus("1|09000|Emitido com sucesso||");
         },
         [](TFAtivacao& w) {
             EXPECT_EQ(w.tabTeste->caption(), QString());
             EXPECT_EQ(w.tabTeste->MemoCFe->toPlainText(), QString());
             EXPECT_FALSE(w.tabTeste->BtnNaveg->isEnabled());
             EXPECT_EQ(w.StatusPanel0->text(), QString());
         },
         nullptr},
        {"BtnCodAtivacao", [](TFAtivacao& w) -> QWidget* { return w.tabCodAtiva; },
         [](TFAtivacao& w) {
             w.tabCodAtiva->EdtCodigo->setText(QStringLiteral("sujo1234"));
             w.tabCodAtiva->EdtNovoCodigo->setText(QStringLiteral("sujo1234"));
             w.tabCodAtiva->EdtNovoCodigo2->setText(QStringLiteral("sujo1234"));
         },
         [](TFAtivacao& w) {
             EXPECT_EQ(w.tabCodAtiva->EdtCodigo->text(), QString());
             EXPECT_EQ(w.tabCodAtiva->EdtNovoCodigo->text(), QString());
             EXPECT_EQ(w.tabCodAtiva->EdtNovoCodigo2->text(), QString());
         },
         nullptr},
        {"BtnBloquearSAT", [](TFAtivacao& w) -> QWidget* { return w.tabBloq; },
         [](TFAtivacao& w) { w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("sujo1234")); },
         [](TFAtivacao& w) { EXPECT_EQ(w.tabBloq->EdtCodAtiv6->text(), QString()); },
         [](TFAtivacao& w) -> QWidget* { return w.tabBloq->EdtCodAtiv6; }},
        {"BitAtualizaSW", [](TFAtivacao& w) -> QWidget* { return w.tavAtualizaSW; },
         [](TFAtivacao& w) { w.tavAtualizaSW->EdtCodAtiv7->setText(QStringLiteral("sujo1234")); },
         [](TFAtivacao& w) { EXPECT_EQ(w.tavAtualizaSW->EdtCodAtiv7->text(), QString()); },
         [](TFAtivacao& w) -> QWidget* { return w.tavAtualizaSW->EdtCodAtiv7; }},
    };

    TestProgram program;
    program.addEmulator();
    TFAtivacao& w = program.start();
    w.cds().Open();
    w.cds().First();
    w.cds().Edit();
    w.cds().SetFieldAsString(QStringLiteral("CNPJContribuinte"), QStringLiteral("11222333000181"));
    w.cds().SetFieldAsInteger(QStringLiteral("uf"), 18);
    w.cds().SetFieldAsString(QStringLiteral("CNPJSH"), QStringLiteral("16716114000172"));
    w.cds().SetFieldAsString(QStringLiteral("Assinatura"), QStringLiteral("assinatura guardada"));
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
