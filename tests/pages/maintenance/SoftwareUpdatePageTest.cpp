/*
 * Takes the software update page through a refused code and then the right one, on a simulated
 * device that is first activated with kActivationCode. Each expected box is queued before the
 * click, because the click runs the whole request before it returns.
 */
#include "tests/pages/maintenance/MaintenanceProgram.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "widgets/SefazMessageDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The code sent, the answer shown and the field emptied: CodeOperationsTest.cpp.

TEST(SoftwareUpdatePage, UpdatesTheSimulatedDevice)
{
    MaintenanceProgram m;
    m.activate(kActivationCode);
    MainWindow& w = *m.w;
    w.softwareUpdatePageButton->click();
    EXPECT_EQ(w.softwareUpdatePage->caption(), QStringLiteral("ATUALIZAR SOFTWARE BÁSICO"));
    EXPECT_TRUE(w.softwareUpdatePage->updateButton->isDefault());
    EXPECT_TRUE(w.softwareUpdatePage->activationCodeEdit->hasFocus());
    m.program.ui.expectMessage(QStringLiteral("14001: Código de ativação inválido"));
    // Eight characters long, so the page lets it through and the refusal comes from the device;
    // that is why both presses count in the total of 2 below.
    w.softwareUpdatePage->activationCodeEdit->setText(QStringLiteral("87654321"));
    w.softwareUpdatePage->updateButton->click();
    m.program.ui.expectMessage(QStringLiteral("14000: Software atualizado com sucesso"));
    w.softwareUpdatePage->activationCodeEdit->setText(kActivationCode);
    w.softwareUpdatePage->updateButton->click();
    EXPECT_EQ(w.softwareUpdatePage->activationCodeEdit->text(), QString());
    EXPECT_EQ(m.device().callCount("AtualizarSoftwareSAT"), 2);
}

} // namespace
