#include "EndToEndSupport.h"
#include "AssociationPage.h"
#include "ActivationPage.h"
#include "BlockPage.h"
#include "CodeChangePage.h"
#include "NetworkPage.h"
#include "LogPage.h"
#include "StatusPage.h"
#include "TestsPage.h"
#include "EndToEndDataDialog.h"
#include "Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A device's whole life through the real window, on a factory-new simulated device: what an
// installer does in a shop, in the order they do it.
TEST(DeviceLife, FromActivationToLogsThroughTheWindow)
{
    TestProgram program;
    MainWindow& w = startWithDevice(program);
    ScriptedInteraction& ui = program.ui;

    // Activation.
    w.BtnAtivacao->click();
    w.tabAtivar->EdtCodAtiv2->setText(kCodigo);
    w.tabAtivar->EdtCodAtiv2Conf->setText(kCodigo);
    w.tabAtivar->EdtCNPJContrib->setValue(kCnpjContribuinte);
    w.tabAtivar->cbo->setCurrentIndex(25); // SP
    ui.answerConfirm(true);
    ui.expectMessage(kActivated);
    w.tabAtivar->BtnAtivar->click();

    // Association with the standard's development-kit software house and signature.
    w.BtnAssocAssin->click();
    EXPECT_EQ(w.tabAssocAss->EdtCNPJContrib2->value(), kCnpjContribuinte);
    w.tabAssocAss->EdtCodAtiv3->setText(kCodigo);
    w.tabAssocAss->EdtCNPJSw->setValue(kProducao.cnpjSoftwareHouse);
    w.tabAssocAss->EdtAssinatura->setText(QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"));
    ui.expectMessage(QStringLiteral("13000: Assinatura do AC registrada"));
    w.tabAssocAss->BitAssociar->click();

    // Network: a fixed address.
    w.BtnConfRede->click();
    w.tabConfRede->CbotipoLan->setCurrentText(QStringLiteral("IP FIXO"));
    w.tabConfRede->EdtlanIP->setText(QStringLiteral("192.168.0.10"));
    w.tabConfRede->EdtlanMask->setText(QStringLiteral("255.255.255.0"));
    w.tabConfRede->EdtlanGW->setText(QStringLiteral("192.168.0.1"));
    w.tabConfRede->EdtlanDNS1->setText(QStringLiteral("8.8.8.8"));
    w.tabConfRede->LblEdtCodRede->setText(kCodigo);
    ui.expectMessage(QStringLiteral("12000: Rede configurada com sucesso"));
    w.tabConfRede->BitBtn4->click();

    // Status shows what was set.
    answerCode(program);
    w.BitBtnStatus->click();
    const QString status = w.tabStatus->MemoStatus->toPlainText();
    EXPECT_TRUE(status.contains(QStringLiteral("192.168.000.010"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("IPFIX"))) << status.toStdString();

    // The activation end-to-end test, then the production one with the associated values.
    w.BtnTestefimafim->click();
    answerCode(program);
    answerTestData(program, {});
    ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    w.tabTeste->BtnTesteAtivacao->click();
    EXPECT_TRUE(QFile::exists(program.path(QStringLiteral("CFe.xml"))));
    EXPECT_TRUE(w.tabTeste->BtnNaveg->isEnabled());

    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.EdtIEContrib->setValue(kProducao.ie); });
    ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    w.tabTeste->BtnTesteProducao->click();
    const QByteArray cfe = program.fileBytes(QStringLiteral("CFe.xml"));
    EXPECT_TRUE(cfe.contains("<CNPJ>16716114000172</CNPJ>")) << cfe.left(400).toStdString();
    EXPECT_TRUE(cfe.contains("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT")) << cfe.left(400).toStdString();

    // Test sales are no fiscal sessions: the device has none yet.
    answerCode(program);
    ui.expectMessage(QStringLiteral("19003: Não existe sessão fiscal"));
    w.tabTeste->BtnSessaoFiscal->click();

    // A new activation code.
    w.BtnCodAtivacao->click();
    w.tabCodAtiva->CheckMudaCodigo->click();
    w.tabCodAtiva->EdtCodigo->setText(kCodigo);
    w.tabCodAtiva->EdtNovoCodigo->setText(QStringLiteral("novo-codigo"));
    w.tabCodAtiva->EdtNovoCodigo2->setText(QStringLiteral("novo-codigo"));
    ui.expectMessage(QStringLiteral("18000: Código de ativação alterado com sucesso"));
    w.tabCodAtiva->BtnTrocarCod->click();

    // Block and unblock with the new code.
    w.BtnBloquearSAT->click();
    w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("novo-codigo"));
    ui.expectMessage(QStringLiteral("16000: Equipamento SAT bloqueado com sucesso"));
    w.tabBloq->BitBloquSAT->click();
    w.tabBloq->EdtCodAtiv6->setText(QStringLiteral("novo-codigo"));
    ui.expectMessage(QStringLiteral("17000: Equipamento SAT desbloqueado com sucesso"));
    w.tabBloq->BitBtn5->click();

    // The log tells the same story.
    answerCode(program, QStringLiteral("novo-codigo"));
    w.BitLogs->click();
    const QString log = w.tabLog->MemoLogs->toPlainText();
    EXPECT_GT(log.count(QLatin1Char('\n')), 5) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SAT ativado para o CNPJ 11222333000181"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Assinatura do AC registrada"))) << log.toStdString();

    // Nothing else was shown than what each step expected.
    EXPECT_EQ(ui.messages().size(), 9);
}

} // namespace
