/*
 * Runs five device operations from their pages while the device answers busy, and checks what the
 * user gets to see. Each table row holds the forced answer, the expected message and a function
 * that fills one page and presses its button. The one test body queues the answer and the expected
 * boxes, calls that function, and then reads the recorded calls, messages and status line. Queuing
 * comes first because the click runs the whole operation before it returns.
 */
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A device that is busy answers with a four-digit field after the return code, as real devices
// do. The message shows the busy text, never "xx098: 0000", and no tax authority box reads the
// message as a code.
struct BusyCase {
    const char* name;
    const char* function;
    const char* answer;
    const char* message;
    // The page asks to confirm before it calls.
    bool confirmFirst;
    // Fills the page and presses its button.
    std::function<void(MainWindow&)> press;
};
// GoogleTest finds this by argument type and prints the row's name in its reports; without it the
// struct would appear as raw bytes.
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class BusyAnswer : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyAnswer, ShowsTheBusyTextAndNoCodeBox)
{
    const BusyCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.show();
    // The forced answer belongs to one function name, so a page that called a different function
    // would not meet it and the call count below would fail.
    program.device().forceNext(c.function, c.answer);
    if (c.confirmFirst)
        program.ui.answerConfirm(true);
    // The message joins the second and fourth fields: "005877|16098|0000|SAT em processamento.
    // Tente novamente.||" becomes "16098: SAT em processamento. Tente novamente.", and 0000 is
    // dropped.
    program.ui.expectMessage(QString::fromUtf8(c.message));
    c.press(w);

    EXPECT_EQ(program.device().callCount(c.function), 1);
    // The kinds are collected because a wrongly opened code box shows up as an entry of kind
    // "dialog", not as a message text.
    QStringList kinds;
    for (const auto& shown : program.ui.shown)
        kinds << shown.kind;
    EXPECT_EQ(program.ui.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_FALSE(kinds.contains(QStringLiteral("dialog")));
    // The status line keeps the answer unshortened, with the 0000 field that the message leaves
    // out.
    EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(c.answer));
}

const BusyCase kBusyCases[] = {
    {"block", "BloquearSAT", "005877|16098|0000|SAT em processamento. Tente novamente.||",
     "16098: SAT em processamento. Tente novamente.",
     false, [](MainWindow& w) {
         w.blockPageButton->click();
         w.blockPage->activationCodeEdit->setText(kActivationCode);
         w.blockPage->blockButton->click();
     }},
    {"unblock", "DesbloquearSAT", "040836|17098|0000|SAT em processamento. Tente novamente.||",
     "17098: SAT em processamento. Tente novamente.",
     false, [](MainWindow& w) {
         w.blockPageButton->click();
         w.blockPage->activationCodeEdit->setText(kActivationCode);
         w.blockPage->unblockButton->click();
     }},
    {"update", "AtualizarSoftwareSAT", "005877|14098|0000|SAT em processamento. Tente novamente.||",
     "14098: SAT em processamento. Tente novamente.",
     false, [](MainWindow& w) {
         w.softwareUpdatePageButton->click();
         w.softwareUpdatePage->activationCodeEdit->setText(kActivationCode);
         w.softwareUpdatePage->updateButton->click();
     }},
    {"code_change", "TrocarCodigoDeAtivacao", "005877|18098|0000|SAT em processamento. Tente novamente.||",
     "18098: SAT em processamento. Tente novamente.",
     false, [](MainWindow& w) {
         w.codeChangePageButton->click();
         w.codeChangePage->changeCodeCheck->click();
         w.codeChangePage->currentCodeEdit->setText(kActivationCode);
         w.codeChangePage->newCodeEdit->setText(QStringLiteral("87654321"));
         w.codeChangePage->newCodeConfirmEdit->setText(QStringLiteral("87654321"));
         w.codeChangePage->changeCodeButton->click();
     }},
    {"activation", "AtivarSAT", "005877|04098|0000|SAT em processamento. Tente novamente.||",
     "04098: SAT em processamento. Tente novamente.",
     true, [](MainWindow& w) {
         w.activationPageButton->click();
         w.activationPage->activationCodeEdit->setText(kActivationCode);
         w.activationPage->activationCodeConfirmEdit->setText(kActivationCode);
         w.activationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
         // findText returns -1 when the list has no "SP", which would clear the selection, so the
         // row depends on that entry.
         w.activationPage->ufList->setCurrentIndex(w.activationPage->ufList->findText(QStringLiteral("SP")));
         w.activationPage->activateButton->click();
     }},
};

// The row names become part of the test names, so they must be unique and consist of ASCII
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RealDeviceShape, BusyAnswer, ::testing::ValuesIn(kBusyCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
