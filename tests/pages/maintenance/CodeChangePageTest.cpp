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

const QColor kRed(255, 0, 0);
const QString kCurrentLabel = QStringLiteral("Digite o Código de Ativação atual:");
const QString kEmergencyLabel = QStringLiteral("Digite o Código de Ativação de Emergência:");

// The five controls the first box unlocks, all in one state.
void expectUnlocked(CodeChangePage* p, bool unlocked)
{
    EXPECT_EQ(p->changeCodeCheck->isChecked(), unlocked);
    EXPECT_TRUE(p->changeCodeCheck->isEnabled());
    EXPECT_EQ(p->currentCodeEdit->isEnabled(), unlocked);
    EXPECT_EQ(p->emergencyCheck->isEnabled(), unlocked);
    EXPECT_EQ(p->newCodeEdit->isEnabled(), unlocked);
    EXPECT_EQ(p->newCodeConfirmEdit->isEnabled(), unlocked);
    EXPECT_EQ(p->changeCodeButton->isEnabled(), unlocked);
}

struct ChangeCase {
    const char* name;
    bool emergency;
    const char* code;
    const char* newCode;
    const char* confirmation;
    const char* answer; // forced answer; nullptr: no call expected
    const char* sent[4]; // code, code type, new code, confirmation as the library receives them
    QStringList boxes;
    const char* after[3]; // the three fields afterwards
    bool unlockedAfter;
    int focusAfter; // 0: the authorising code, 1: the new code, -1: not checked
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodeChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CodeChange, ChecksSendsAndReacts)
{
    const ChangeCase& c = GetParam();
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    CodeChangePage* p = w.codeChangePage;
    if (c.answer)
        m.device().forceNext("TrocarCodigoDeAtivacao", c.answer);
    QString memo;
    m.expectBoxes(c.boxes, memo);

    w.codeChangePageButton->click();
    p->changeCodeCheck->click();
    if (c.emergency)
        p->emergencyCheck->click();
    p->currentCodeEdit->setText(QString::fromUtf8(c.code));
    p->newCodeEdit->setText(QString::fromUtf8(c.newCode));
    p->newCodeConfirmEdit->setText(QString::fromUtf8(c.confirmation));
    p->changeCodeButton->click();

    EXPECT_EQ(m.seen(), c.boxes);
    m.expectTitledMessages();
    if (c.boxes.contains(QStringLiteral("dialog: TFMSefaz"))) {
        EXPECT_EQ(memo, QStringLiteral("Código: 1234\n\nMensagem da SEFAZ"));
    }
    EXPECT_EQ(p->currentCodeEdit->text(), QString::fromUtf8(c.after[0]));
    EXPECT_EQ(p->newCodeEdit->text(), QString::fromUtf8(c.after[1]));
    EXPECT_EQ(p->newCodeConfirmEdit->text(), QString::fromUtf8(c.after[2]));
    expectUnlocked(p, c.unlockedAfter);
    if (c.focusAfter >= 0) {
        EXPECT_TRUE((c.focusAfter == 0 ? p->currentCodeEdit : p->newCodeEdit)->hasFocus());
    }
    // A success unticks the emergency box too; anything else leaves it as it was.
    const bool emergencyAfter = c.emergency && c.unlockedAfter;
    EXPECT_EQ(p->emergencyCheck->isChecked(), emergencyAfter);
    EXPECT_EQ(p->currentCodeLabel->text(), emergencyAfter ? kEmergencyLabel : kCurrentLabel);
    EXPECT_FALSE(w.lastCall.answerFields.has_value());

    if (!c.answer) {
        EXPECT_EQ(m.device().callCount("TrocarCodigoDeAtivacao"), 0);
    } else {
        ASSERT_EQ(m.device().callCount("TrocarCodigoDeAtivacao"), 1);
        ASSERT_EQ(m.device().argCount("TrocarCodigoDeAtivacao"), 5);
        EXPECT_EQ(QString::fromLatin1(m.device().arg("TrocarCodigoDeAtivacao", 0)).toInt(), w.lastCall.sessionNumber.toInt());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.device().arg("TrocarCodigoDeAtivacao", i + 1), QByteArray(c.sent[i])) << "argument " << i + 1;
        EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(c.answer));
    }

    // Shown again, the page takes the state its first box says.
    w.networkPageButton->click();
    w.codeChangePageButton->click();
    expectUnlocked(p, c.unlockedAfter);
    EXPECT_EQ(p->changeCodeButton->text(), QStringLiteral("Trocar"));
}

const char* const kSuccess = "123456|18000|Código de ativação alterado com sucesso||";
const QString kSuccessBox = QStringLiteral("message: 18000: Código de ativação alterado com sucesso");

const ChangeCase kChangeCases[] = {
    {"new_code_between_blanks_sent_trimmed", false, " 12345678 ", "  abcdefgh ", "abcdefgh\t", kSuccess,
     {"12345678", "1", "abcdefgh", "abcdefgh"}, {kSuccessBox}, {"", "", ""}, false, -1},
    {"short_new_code_refused", false, "12345678", " 1234567 ", " 1234567 ", nullptr, {},
     {QStringLiteral("message: Novo código de ativação deve ter no mínimo 8 caracteres.")},
     {"12345678", "", ""}, true, 1},
    {"confirmation_differing_only_in_case_refused", false, "12345678", "abcdefgh", "ABCDEFGH", nullptr, {},
     {QStringLiteral("message: Erro na confirmação do novo Código de Ativação.")}, {"12345678", "", ""}, true, 1},
    {"empty_authorising_code_sent_empty", false, "", "abcdefgh", "abcdefgh",
     "123001|18001|Código de ativação inválido||", {"", "1", "abcdefgh", "abcdefgh"},
     {QStringLiteral("message: 18001: Código de ativação inválido")}, {"", "", ""}, true, 0},
    {"emergency_code_sends_type_2_and_locks_on_success", true, "emergencia", "abcdefgh", "abcdefgh", kSuccess,
     {"emergencia", "2", "abcdefgh", "abcdefgh"}, {kSuccessBox}, {"", "", ""}, false, -1},
    {"failure_empties_the_three_fields_and_stays_unlocked", true, "errada", "abcdefgh", "abcdefgh",
     "123002|18002|Código de ativação de emergência incorreto||", {"errada", "2", "abcdefgh", "abcdefgh"},
     {QStringLiteral("message: 18002: Código de ativação de emergência incorreto")}, {"", "", ""}, true, 0},
    {"success_then_tax_authority_box", false, "12345678", "abcdefgh", "abcdefgh",
     "123456|18000|Código de ativação alterado com sucesso|1234|Mensagem da SEFAZ",
     {"12345678", "1", "abcdefgh", "abcdefgh"}, {kSuccessBox, QStringLiteral("dialog: TFMSefaz")}, {"", "", ""},
     false, -1},
    {"too_short_answer_shows_it_and_keeps_the_fields", false, "12345678", "abcdefgh", "abcdefgh", "123456|18000",
     {"12345678", "1", "abcdefgh", "abcdefgh"}, {QStringLiteral("message: Resposta do SAT incompleta: 123456|18000")},
     {"12345678", "abcdefgh", "abcdefgh"}, true, -1},
    {"answer_without_separator_decoded_from_utf8", false, "12345678", "abcdefgh", "abcdefgh", "Resposta inválida",
     {"12345678", "1", "abcdefgh", "abcdefgh"}, {QStringLiteral("message: Resposta do SAT incompleta: Resposta inválida")},
     {"12345678", "abcdefgh", "abcdefgh"}, true, -1},
    {"empty_answer", true, "emergencia", "abcdefgh", "abcdefgh", "", {"emergencia", "2", "abcdefgh", "abcdefgh"},
     {QStringLiteral("message: Resposta do SAT incompleta: ")}, {"emergencia", "abcdefgh", "abcdefgh"}, true, -1},
};

INSTANTIATE_TEST_SUITE_P(Table, CodeChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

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

    p->changeCodeCheck->click();
    expectUnlocked(p, false);
    EXPECT_EQ(m.device().callCount("TrocarCodigoDeAtivacao"), 0);
}

TEST(CodeChangePage, EmergencyBoxTurnsTheLabelRedAndBack)
{
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    CodeChangePage* p = w.codeChangePage;
    w.codeChangePageButton->click();
    p->changeCodeCheck->click();
    const QColor normal = p->currentCodeLabel->palette().color(QPalette::WindowText);
    ASSERT_NE(normal, kRed);
    EXPECT_EQ(p->currentCodeLabel->text(), kCurrentLabel);

    p->emergencyCheck->click();
    EXPECT_EQ(p->currentCodeLabel->text(), kEmergencyLabel);
    EXPECT_EQ(p->currentCodeLabel->palette().color(QPalette::WindowText), kRed);
    EXPECT_TRUE(p->currentCodeEdit->hasFocus());

    p->emergencyCheck->click();
    EXPECT_EQ(p->currentCodeLabel->text(), kCurrentLabel);
    EXPECT_EQ(p->currentCodeLabel->palette().color(QPalette::WindowText), normal);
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
    const std::vector<Use> uses[] = {
        {{w.blockPage->blockButton, "12345678", "16001: Código de ativação inválido"},
         {w.blockPage->blockButton, "novocod1", "16000: Equipamento SAT bloqueado com sucesso"}},
        {{w.blockPage->unblockButton, "novocod1", "17001: Código de ativação inválido"},
         {w.blockPage->unblockButton, "outro123", "17000: Equipamento SAT desbloqueado com sucesso"}},
    };
    for (int i = 0; i < 2; ++i) {
        w.codeChangePageButton->click();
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
    EXPECT_EQ(m.program.ui.messages().size(), 6);
    EXPECT_TRUE(m.program.ui.queueEmpty());
}

} // namespace
