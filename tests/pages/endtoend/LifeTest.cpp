/*
 * Takes one simulated device through the real window from activation to log extraction, in a
 * single test whose steps build on each other. A page is opened with its button in the main
 * window, filled in where needed and submitted by click(); the outcome is read from scripted
 * messages, page widgets or CFe.xml. Prompt replies and expected messages are queued before the
 * click that needs them, because click() runs the whole action before it returns. Device and
 * window keep their state between steps, so a failed activation or code change upsets what
 * follows.
 */
#include "tests/pages/endtoend/EndToEndSupport.h"
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/network/NetworkPage.h"
#include "pages/maintenance/LogPage.h"
#include "pages/maintenance/StatusPage.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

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
    // Nine messages are scripted below: activation, association, network, two end-to-end tests,
    // fiscal session, code change, block and unblock. The status and log steps add none. A new
    // step that shows a message must raise the count checked at the end.
    ScriptedInteraction& ui = program.ui;

    // Activation.
    w.activationPageButton->click();
    w.activationPage->activationCodeEdit->setText(kActivationCode);
    w.activationPage->activationCodeConfirmEdit->setText(kActivationCode);
    w.activationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
    w.activationPage->ufList->setCurrentIndex(25); // SP
    ui.answerConfirm(true);
    ui.expectMessage(kActivated);
    w.activationPage->activateButton->click();

    // Association with the standard's development-kit software house and signature.
    w.associationPageButton->click();
    // The CNPJ was typed on the activation page and must already be here, so this step does not
    // enter it.
    EXPECT_EQ(w.associationPage->taxpayerCnpjEdit->value(), kTaxpayerCnpj);
    w.associationPage->activationCodeEdit->setText(kActivationCode);
    w.associationPage->softwareHouseCnpjEdit->setValue(kProductionData.cnpjSoftwareHouse);
    // The production test looks for this same text in CFe.xml, so the two literals must stay
    // equal.
    w.associationPage->signature->edit->setText(QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"));
    ui.expectMessage(QStringLiteral("13000: Assinatura do AC registrada"));
    w.associationPage->associateButton->click();

    // Network: a fixed address.
    w.networkPageButton->click();
    w.networkPage->lanModeList->setCurrentText(QStringLiteral("IP FIXO"));
    w.networkPage->ipEdit->setText(QStringLiteral("192.168.0.10"));
    w.networkPage->netmaskEdit->setText(QStringLiteral("255.255.255.0"));
    w.networkPage->gatewayEdit->setText(QStringLiteral("192.168.0.1"));
    w.networkPage->primaryDnsEdit->setText(QStringLiteral("8.8.8.8"));
    w.networkPage->activationCodeEdit->setText(kActivationCode);
    ui.expectMessage(QStringLiteral("12000: Rede configurada com sucesso"));
    w.networkPage->sendButton->click();

    // Status shows what was set.
    answerCode(program);
    w.statusPageButton->click();
    const QString status = w.statusPage->statusMemo->toPlainText();
    EXPECT_TRUE(status.contains(QStringLiteral("192.168.000.010"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("IPFIX"))) << status.toStdString();

    // The activation end-to-end test, then the production one with the associated values.
    w.testsPageButton->click();
    answerCode(program);
    answerTestData(program, {});
    ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    w.testsPage->activationTestButton->click();
    EXPECT_TRUE(QFile::exists(program.path(QStringLiteral("CFe.xml"))));
    EXPECT_TRUE(w.testsPage->openInBrowserButton->isEnabled());

    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerIeEdit->setValue(kProductionData.ie); });
    ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    w.testsPage->productionTestButton->click();
    // Read after the second run, since both runs use the same file name.
    const QByteArray cfe = program.fileBytes(QStringLiteral("CFe.xml"));
    EXPECT_TRUE(cfe.contains("<CNPJ>16716114000172</CNPJ>")) << cfe.left(400).toStdString();
    EXPECT_TRUE(cfe.contains("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT")) << cfe.left(400).toStdString();

    // Test sales are no fiscal sessions: the device has none yet.
    answerCode(program);
    ui.expectMessage(QStringLiteral("19003: Não existe sessão fiscal"));
    w.testsPage->queryFiscalSessionButton->click();

    // A new activation code.
    w.codeChangePageButton->click();
    // Ticking this box unlocks the code fields and the change button. Without it the button stays
    // disabled and its click() would do nothing.
    w.codeChangePage->changeCodeCheck->click();
    w.codeChangePage->currentCodeEdit->setText(kActivationCode);
    // From here on the device expects this code. Later steps must pass it explicitly, as
    // answerCode() without a second argument types the old one.
    w.codeChangePage->newCodeEdit->setText(QStringLiteral("novo-codigo"));
    w.codeChangePage->newCodeConfirmEdit->setText(QStringLiteral("novo-codigo"));
    ui.expectMessage(QStringLiteral("18000: Código de ativação alterado com sucesso"));
    w.codeChangePage->changeCodeButton->click();

    // Block and unblock with the new code.
    w.blockPageButton->click();
    w.blockPage->activationCodeEdit->setText(QStringLiteral("novo-codigo"));
    ui.expectMessage(QStringLiteral("16000: Equipamento SAT bloqueado com sucesso"));
    w.blockPage->blockButton->click();
    // The block command emptied the field, so the code is typed again for unblocking.
    w.blockPage->activationCodeEdit->setText(QStringLiteral("novo-codigo"));
    ui.expectMessage(QStringLiteral("17000: Equipamento SAT desbloqueado com sucesso"));
    w.blockPage->unblockButton->click();

    // The log tells the same story.
    answerCode(program, QStringLiteral("novo-codigo"));
    w.extractLogsButton->click();
    const QString log = w.logPage->logMemo->toPlainText();
    EXPECT_GT(log.count(QLatin1Char('\n')), 5) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SAT ativado para o CNPJ 11222333000181"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Assinatura do AC registrada"))) << log.toStdString();

    // Nothing else was shown than what each step expected.
    EXPECT_EQ(ui.messages().size(), 9);
}

} // namespace
