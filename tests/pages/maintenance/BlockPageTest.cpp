/*
 * Checks the page that blocks, unblocks and deactivates the device, through keys and button
 * clicks. A test builds its own MaintenanceProgram, queues forced device answers and expected
 * dialogs, opens the page, types the code and triggers a button. It then looks at what was shown,
 * how often the library functions were called and what is left in the code field. The code is
 * typed after the page is opened, because opening it from the side bar empties the field. The last
 * test forces no answers and lets the device's own state decide them.
 */
#include "tests/pages/maintenance/MaintenanceProgram.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/endtoend/TestsPage.h"
#include "widgets/SefazMessageDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The code sent, the answer shown and the field emptied: CodeOperationsTest.cpp.

TEST(BlockPage, EnterInTheCodeFieldUnblocks)
{
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    w.blockPageButton->click();
    QApplication::processEvents();
    m.device().forceNext("DesbloquearSAT", "123456|17000|Equipamento SAT desbloqueado com sucesso||");
    m.program.ui.expectMessage(QStringLiteral("17000: Equipamento SAT desbloqueado com sucesso"));
    w.blockPage->activationCodeEdit->setText(kActivationCode);
    // The event is sent straight to the field, whatever has the focus. The call counts then tell
    // which button it reached: 1 for DesbloquearSAT and 0 for BloquearSAT.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.blockPage->activationCodeEdit, &enter);
    EXPECT_EQ(m.device().callCount("DesbloquearSAT"), 1);
    EXPECT_EQ(m.device().arg("DesbloquearSAT", 1), QByteArray("12345678"));
    EXPECT_EQ(m.device().callCount("BloquearSAT"), 0);
    EXPECT_EQ(w.blockPage->activationCodeEdit->text(), QString());
}

// Compared as a whole with the confirmation shown, so spacing, line ends and letter case count.
const QString kDeactivation = QStringLiteral(
    "Atenção:\n\rVerifique se após finalizar esta função o LED \"SAT Bloqueado\" está piscando.\n\rIsto indica que o "
    "processo de DESATIVAÇÂO foi concluído na retaguarda da SEFAZ.\n\rPara que o SAT recupere as configurações de "
    "fábrica você deve agora pressionar o botão reset por 5 segundos.\n\rPor favor aguarde.\n\rEsta função pode "
    "demorar alguns minutos.\n\n\rClique OK para continuar.");

// A user who moves with Tab presses the button that has the focus with Enter (or the keypad's
// Enter, or Space), never the page's default "Desbloquear" in its place.
struct KeyOnButtonCase {
    const char* name;
    // A pointer to member, because the table is built before a page exists. The test applies it to
    // the page of its own window.
    QPushButton* BlockPage::*button;
    Qt::Key key;
    const char* called; // the library function the key must reach; nullptr: the confirmation
    const char* answer;
};

// GoogleTest finds this function by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const KeyOnButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyOnAFocusedButton : public ::testing::TestWithParam<KeyOnButtonCase> {};

TEST_P(KeyOnAFocusedButton, PressesThatButton)
{
    const KeyOnButtonCase& c = GetParam();
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    w.blockPageButton->click();
    QApplication::processEvents();
    w.blockPage->activationCodeEdit->setText(kActivationCode);
    if (c.called) {
        m.device().forceNext(c.called, c.answer);
        // The expected text is cut from the answer: fields 1 and 2 of kBlocked give "16000:
        // Equipamento SAT bloqueado com sucesso".
        m.program.ui.expectMessage(QString::fromUtf8(c.answer).section(QLatin1Char('|'), 1, 1) + QStringLiteral(": ")
                                   + QString::fromUtf8(c.answer).section(QLatin1Char('|'), 2, 2));
    } else {
        m.program.ui.answerConfirm(false);
    }
    QPushButton* button = w.blockPage->*c.button;
    button->setFocus();
    // keyClick() sends to the button with or without focus. The test stops here if the focus did
    // not arrive, since it would otherwise pass without covering a focused button.
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, c.key);

    // An empty queue shows that the key led to the scripted dialog and that none is left over.
    EXPECT_TRUE(m.program.ui.queueEmpty());
    if (c.called) {
        ASSERT_EQ(m.program.ui.shown.size(), 1);
        EXPECT_EQ(m.program.ui.shown.first().kind, QStringLiteral("message"));
    } else {
        EXPECT_EQ(m.seen(), QStringList{QStringLiteral("confirm: ") + kDeactivation});
    }
    // Both functions are counted so that a key reaching the wrong button is caught: enter_on_block
    // expects 1 for BloquearSAT and 0 for DesbloquearSAT. With called null, the condition is false
    // before the names are compared, and both must be 0.
    for (const char* function : {"BloquearSAT", "DesbloquearSAT"})
        EXPECT_EQ(m.device().callCount(function), c.called && qstrcmp(function, c.called) == 0 ? 1 : 0) << function;
}

const char* const kBlocked = "123456|16000|Equipamento SAT bloqueado com sucesso||";
const char* const kUnblocked = "123456|17000|Equipamento SAT desbloqueado com sucesso||";

const KeyOnButtonCase kKeyOnButtonCases[] = {
    {"enter_on_block", &BlockPage::blockButton, Qt::Key_Return, "BloquearSAT", kBlocked},
    {"keypad_enter_on_block", &BlockPage::blockButton, Qt::Key_Enter, "BloquearSAT", kBlocked},
    {"space_on_block", &BlockPage::blockButton, Qt::Key_Space, "BloquearSAT", kBlocked},
    {"enter_on_unblock", &BlockPage::unblockButton, Qt::Key_Return, "DesbloquearSAT", kUnblocked},
    {"space_on_unblock", &BlockPage::unblockButton, Qt::Key_Space, "DesbloquearSAT", kUnblocked},
    {"enter_on_deactivate", &BlockPage::deactivateButton, Qt::Key_Return, nullptr, nullptr},
    {"keypad_enter_on_deactivate", &BlockPage::deactivateButton, Qt::Key_Enter, nullptr, nullptr},
    {"space_on_deactivate", &BlockPage::deactivateButton, Qt::Key_Space, nullptr, nullptr},
};

// The case name becomes part of the test name, so it must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyOnAFocusedButton, ::testing::ValuesIn(kKeyOnButtonCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(BlockPage, SideBarEmptiesTheCodeAndShowsTheButtonsInOrder)
{
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    w.blockPageButton->click();
    w.blockPage->activationCodeEdit->setText(kActivationCode);
    w.networkPageButton->click();
    w.blockPageButton->click();
    EXPECT_EQ(w.blockPage->activationCodeEdit->text(), QString());
    EXPECT_EQ(w.blockPage->activationCodeEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.blockPage->activationCodeEdit->maxLength(), 32767); // no limit of its own
    EXPECT_TRUE(w.blockPage->unblockButton->isDefault());
    EXPECT_EQ(w.blockPage->unblockButton->text(), QStringLiteral("Desbloquear"));
    EXPECT_EQ(w.blockPage->blockButton->text(), QStringLiteral("Bloquear"));
    EXPECT_EQ(w.blockPage->deactivateButton->text(), QStringLiteral("Desativar"));
    // x is relative to the parent widget. Comparing positions checks the order from left to right
    // without fixing pixel values.
    const int x5 = w.blockPage->unblockButton->geometry().x();
    EXPECT_LT(x5, w.blockPage->blockButton->geometry().x());
    EXPECT_LT(w.blockPage->blockButton->geometry().x(), w.blockPage->deactivateButton->geometry().x());
    EXPECT_EQ(w.blockPage->caption(), QStringLiteral("BLOQUEAR/DESBLOQUEAR"));
    EXPECT_EQ(w.blockPage->notice()->toPlainText(),
              QStringLiteral("\nATENÇÃO: \nESTAS OPÇÕES REFEREM-SE APENAS AO BLOQUEIO PELO CONTRIBUINTE. AS \nMESMAS "
                             "NÃO TEM  EFEITO PARA CASOS  DE BLOQUEIO PELA SEFAZ, OU \nBLOQUEIO AUTONOMO OU BLOQUEIO "
                             "DEVIDO A ERRO DO CÓDIGO DE \nATIVAÇÃO.\n\n"));
}

struct DeactivationCase {
    const char* name;
    const char* typed;
    bool ok;
    const char* answer; // forced answer of BloquearSAT; nullptr: nothing sent
    const char* message;
    const char* fieldAfter;
};

void PrintTo(const DeactivationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Deactivation : public ::testing::TestWithParam<DeactivationCase> {};

TEST_P(Deactivation, AsksFirstThenSendsExactlyTheBlockRequest)
{
    const DeactivationCase& c = GetParam();
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    if (c.answer)
        m.device().forceNext("BloquearSAT", c.answer);
    m.program.ui.answerConfirm(c.ok);
    // seen() gives kind and text in the order shown, so the confirmation has to come before the
    // message.
    QStringList expected{QStringLiteral("confirm: ") + kDeactivation};
    if (c.message) {
        m.program.ui.expectMessage(QString::fromUtf8(c.message));
        expected << QStringLiteral("message: ") + QString::fromUtf8(c.message);
    }
    w.blockPageButton->click();
    w.blockPage->activationCodeEdit->setText(QString::fromUtf8(c.typed));
    w.blockPage->deactivateButton->click();

    EXPECT_EQ(m.seen(), expected);
    EXPECT_EQ(m.program.ui.shown.first().caption, kTitle);
    EXPECT_EQ(w.blockPage->activationCodeEdit->text(), QString::fromUtf8(c.fieldAfter));
    EXPECT_EQ(m.device().callCount("DesbloquearSAT"), 0);
    if (!c.answer) {
        EXPECT_EQ(m.device().callCount("BloquearSAT"), 0);
        return;
    }
    // ASSERT, because reading an argument needs a call to have happened. Deactivating uses the
    // same library function as the block button, and the typed " 12345678 " must arrive without
    // its blanks.
    ASSERT_EQ(m.device().callCount("BloquearSAT"), 1);
    EXPECT_EQ(m.device().arg("BloquearSAT", 1), QByteArray("12345678"));
}

// Cancelling is the one row that keeps the typed code; both the refused 1234 and the code that was
// sent are removed from the field. The length is checked after the confirmation, so the user is
// asked first even with 1234.
const DeactivationCase kDeactivationCases[] = {
    {"cancel_sends_nothing_and_keeps_the_code", "12345678", false, nullptr, nullptr, "12345678"},
    {"short_code_message_after_the_confirmation", "1234", true, nullptr,
     "Código de Ativação deve ter no mínimo 8 caracteres.", ""},
    {"ok_sends_the_block_request_with_the_code", " 12345678 ", true,
     "123456|16000|Equipamento SAT bloqueado com sucesso||", "16000: Equipamento SAT bloqueado com sucesso", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, Deactivation, ::testing::ValuesIn(kDeactivationCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The simulated device's own answers, one command after the other.
TEST(BlockPage, BlocksAndUnblocksTheSimulatedDevice)
{
    MaintenanceProgram m;
    m.activate(kActivationCode);
    MainWindow& w = *m.w;
    w.blockPageButton->click();
    struct Step {
        QPushButton* button;
        const char* code;
        const char* message;
    };
    // The order matters, as the device keeps its state between steps. The wrong code changes
    // nothing, so the next block gives 16000 and repeating it 16002. Unblocking then gives 17000,
    // and repeating that 17005.
    const Step steps[] = {
        {w.blockPage->blockButton, "87654321", "16001: Código de ativação inválido"},
        {w.blockPage->blockButton, "12345678", "16000: Equipamento SAT bloqueado com sucesso"},
        {w.blockPage->blockButton, "12345678", "16002: Equipamento SAT já está bloqueado"},
        {w.blockPage->unblockButton, "12345678", "17000: Equipamento SAT desbloqueado com sucesso"},
        {w.blockPage->unblockButton, "12345678", "17005: SAT ja desbloqueado"},
    };
    for (const Step& s : steps) {
        m.program.ui.expectMessage(QString::fromUtf8(s.message));
        w.blockPage->activationCodeEdit->setText(QString::fromUtf8(s.code));
        s.button->click();
        // The field is emptied after failures too, which is why the loop types the code anew for
        // each step.
        EXPECT_EQ(w.blockPage->activationCodeEdit->text(), QString()) << s.message;
    }
    EXPECT_EQ(m.program.ui.messages().size(), 5);
}

} // namespace
