/*
 * Drives the activation code change page through the main window's own buttons and checks its
 * lock, its labels and its effect on the simulated device. A first box unlocks the fields, a
 * second one switches to the emergency code, and a successful change locks the page again. Forced
 * answers and expected message boxes are queued before the click or key that uses them, because
 * the whole change runs inside that event.
 */
#include "tests/pages/maintenance/CodeChangeChecks.h"
#include "tests/pages/maintenance/MaintenanceProgram.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "widgets/SefazMessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The codes sent, the answer shown, the fields and the lock afterwards: CodeOperationsTest.cpp.

const QColor kRed(255, 0, 0);
// The last two fields are empty, so the answer brings up a single message box and no tax authority
// box after it.
const char* const kSuccess = "123456|18000|Código de ativação alterado com sucesso||";

TEST(CodeChangePage, LockedUntilTheFirstBoxIsTickedAndKeepsItsState)
{
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    CodeChangePage* p = w.codeChangePage;
    w.codeChangePageButton->click();
    EXPECT_EQ(w.pageStack->currentWidget(), p);
    expectUnlocked(p, false);
    EXPECT_EQ(p->changeCodeButton->text(), QStringLiteral("Trocar"));
    EXPECT_TRUE(p->changeCodeButton->isDefault());
    for (QLineEdit* e : {p->currentCodeEdit, p->newCodeEdit, p->newCodeConfirmEdit}) {
        EXPECT_EQ(e->maxLength(), 32);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    }

    p->changeCodeCheck->click();
    expectUnlocked(p, true);
    EXPECT_TRUE(p->currentCodeEdit->hasFocus());
    p->currentCodeEdit->setText(kActivationCode);
    p->newCodeEdit->setText(QStringLiteral("abcdefgh"));
    p->newCodeConfirmEdit->setText(QStringLiteral("abcdefgh"));

    // Another page and back: the side bar empties the fields, the box keeps the page unlocked.
    w.blockPageButton->click();
    w.codeChangePageButton->click();
    expectUnlocked(p, true);
    EXPECT_EQ(p->currentCodeEdit->text(), QString());
    EXPECT_EQ(p->newCodeEdit->text(), QString());
    EXPECT_EQ(p->newCodeConfirmEdit->text(), QString());

    // The box is still ticked from before the page switch, so this click unticks it.
    p->changeCodeCheck->click();
    expectUnlocked(p, false);
    // Ticking, typing and switching pages must not reach the device on their own.
    EXPECT_EQ(m.device().callCount("TrocarCodigoDeAtivacao"), 0);
}

TEST(CodeChangePage, EmergencyBoxTurnsTheLabelRedAndBack)
{
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    CodeChangePage* p = w.codeChangePage;
    w.codeChangePageButton->click();
    p->changeCodeCheck->click();
    // Read once the page is unlocked, so that the later comparison is between colours of the same
    // enabled state.
    const QColor normal = p->currentCodeLabel->palette().color(QPalette::WindowText);
    // If the normal colour were already red, the check after the emergency click would prove
    // nothing.
    ASSERT_NE(normal, kRed);
    EXPECT_EQ(p->currentCodeLabel->text(), kCurrentLabel);

    p->emergencyCheck->click();
    EXPECT_EQ(p->currentCodeLabel->text(), kEmergencyLabel);
    EXPECT_EQ(p->currentCodeLabel->palette().color(QPalette::WindowText), kRed);
    EXPECT_TRUE(p->currentCodeEdit->hasFocus());

    p->emergencyCheck->click();
    EXPECT_EQ(p->currentCodeLabel->text(), kCurrentLabel);
    EXPECT_EQ(p->currentCodeLabel->palette().color(QPalette::WindowText), normal);
    // The label must go back to following the page's palette, not merely to some colour other than
    // red.
    EXPECT_EQ(p->currentCodeLabel->palette().color(QPalette::WindowText), w.codeChangePage->palette().color(QPalette::WindowText));
}

TEST(CodeChangePage, EnterOnTheUnlockedPageRunsTheChange)
{
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    CodeChangePage* p = w.codeChangePage;
    w.codeChangePageButton->click();
    p->changeCodeCheck->click();
    p->currentCodeEdit->setText(kActivationCode);
    p->newCodeEdit->setText(QStringLiteral("abcdefgh"));
    p->newCodeConfirmEdit->setText(QStringLiteral("abcdefgh"));
    m.device().forceNext("TrocarCodigoDeAtivacao", kSuccess);
    m.program.ui.expectMessage(QStringLiteral("18000: Código de ativação alterado com sucesso"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent returns only after the key has been handled, so the call count can be read at
    // once. The key goes to the last field, as when a user finishes typing there.
    QApplication::sendEvent(p->newCodeConfirmEdit, &enter);
    EXPECT_EQ(m.device().callCount("TrocarCodigoDeAtivacao"), 1);
    expectUnlocked(p, false);
}

// Through the simulated device: after a change the new code is the device's code.
TEST(CodeChangePage, TheNewCodeWorksOnTheDeviceAndTheOldOneIsRefused)
{
    MaintenanceProgram m;
    m.activate(kActivationCode);
    MainWindow& w = *m.w;
    CodeChangePage* p = w.codeChangePage;

    // One change of code: newCode is typed into both the new code and the confirmation field. The
    // blanks around " novocod1 " must not become part of the code, which the later use of
    // "novocod1" proves.
    struct Change {
        bool emergency;
        const char* authorising;
        const char* newCode;
    };
    struct Use {
        QPushButton* button;
        const char* code;
        const char* message;
    };
    // The current code, then the device's emergency code.
    const Change changes[] = {{false, "12345678", " novocod1 "}, {true, "emergencia", "outro123"}};
    // uses[i] follows changes[i]: first the code just replaced, which is refused, then the new
    // one. Round 0 blocks the device and round 1 unblocks it, so the second round needs the state
    // left by the first.
    const std::vector<Use> uses[] = {
        {{w.blockPage->blockButton, "12345678", "16001: Código de ativação inválido"},
         {w.blockPage->blockButton, "novocod1", "16000: Equipamento SAT bloqueado com sucesso"}},
        {{w.blockPage->unblockButton, "novocod1", "17001: Código de ativação inválido"},
         {w.blockPage->unblockButton, "outro123", "17000: Equipamento SAT desbloqueado com sucesso"}},
    };
    for (int i = 0; i < 2; ++i) {
        w.codeChangePageButton->click();
        // One click is enough in each round, since the success before it has unticked both boxes.
        p->changeCodeCheck->click();
        if (changes[i].emergency)
            p->emergencyCheck->click();
        p->currentCodeEdit->setText(QString::fromUtf8(changes[i].authorising));
        p->newCodeEdit->setText(QString::fromUtf8(changes[i].newCode));
        p->newCodeConfirmEdit->setText(QString::fromUtf8(changes[i].newCode));
        m.program.ui.expectMessage(QStringLiteral("18000: Código de ativação alterado com sucesso"));
        p->changeCodeButton->click();
        expectUnlocked(p, false);

        w.blockPageButton->click();
        for (const Use& u : uses[i]) {
            m.program.ui.expectMessage(QString::fromUtf8(u.message));
            w.blockPage->activationCodeEdit->setText(QString::fromUtf8(u.code));
            u.button->click();
        }
    }
    // Two rounds of one change and two uses each: 2 * (1 + 2) = 6 boxes.
    EXPECT_EQ(m.program.ui.messages().size(), 6);
    EXPECT_TRUE(m.program.ui.queueEmpty());
}

} // namespace
