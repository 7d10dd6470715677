// What the block, software update and code change pages share: the codes typed on the page go
// to the device trimmed and in 8 bits, the answer shows in a box (the tax authority's box after
// it), the status line takes the answer, and the fields are emptied. What only one page does is
// in that page's own tests.
#include "tests/pages/maintenance/CodeChangeChecks.h"
#include "tests/pages/maintenance/MaintenanceProgram.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The buttons that send what was typed on a maintenance page.
enum class Operation { Unblock, Block, Update, Change, EmergencyChange };

// The library functions these buttons call: a button calls its own and none of the others.
const char* const kFunctions[] = {"DesbloquearSAT", "BloquearSAT", "AtualizarSoftwareSAT", "TrocarCodigoDeAtivacao"};

const char* functionOf(Operation op)
{
    switch (op) {
    case Operation::Unblock: return "DesbloquearSAT";
    case Operation::Block: return "BloquearSAT";
    case Operation::Update: return "AtualizarSoftwareSAT";
    case Operation::Change:
    case Operation::EmergencyChange: return "TrocarCodigoDeAtivacao";
    }
    return "";
}

// The page's controls once its side-bar button has shown it.
struct PageControls {
    QWidget* page;
    QList<QLineEdit*> fields; // where the codes are typed, in order
    QPushButton* button;
};

// Shows the page of `op` and readies it for typing.
PageControls openPage(MainWindow& w, Operation op)
{
    switch (op) {
    case Operation::Unblock:
    case Operation::Block:
        w.blockPageButton->click();
        return {w.blockPage, {w.blockPage->activationCodeEdit},
                op == Operation::Block ? w.blockPage->blockButton : w.blockPage->unblockButton};
    case Operation::Update:
        w.softwareUpdatePageButton->click();
        return {w.softwareUpdatePage, {w.softwareUpdatePage->activationCodeEdit}, w.softwareUpdatePage->updateButton};
    case Operation::Change:
    case Operation::EmergencyChange: {
        w.codeChangePageButton->click();
        CodeChangePage* p = w.codeChangePage;
        p->changeCodeCheck->click();
        if (op == Operation::EmergencyChange)
            p->emergencyCheck->click();
        return {p, {p->currentCodeEdit, p->newCodeEdit, p->newCodeConfirmEdit}, p->changeCodeButton};
    }
    }
    return {};
}

struct OperationCase {
    std::string name;
    Operation op;
    QStringList typed;       // into the page's fields, in order
    const char* answer;      // forced answer of the device; nullptr: no call expected
    QList<QByteArray> sent;  // the arguments after the session number, as the library receives them
    QStringList boxes;       // what the user sees, in order
    QString sefazMemo;       // the tax authority box's text, when it shows
    QStringList fieldsAfter;
    std::function<void(MainWindow&)> pageAfter = {}; // what only the page shows afterwards
};

void PrintTo(const OperationCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodeOperation : public ::testing::TestWithParam<OperationCase> {};

TEST_P(CodeOperation, SendsTheTypedCodesAndShowsTheAnswer)
{
    const OperationCase& c = GetParam();
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    const char* function = functionOf(c.op);
    if (c.answer)
        m.device().forceNext(function, c.answer);
    QString memo;
    m.expectBoxes(c.boxes, memo);

    const PageControls page = openPage(w, c.op);
    EXPECT_EQ(w.pageStack->currentWidget(), page.page);
    ASSERT_EQ(page.fields.size(), c.typed.size());
    for (qsizetype i = 0; i < c.typed.size(); ++i)
        page.fields[i]->setText(c.typed[i]);
    page.button->click();

    EXPECT_EQ(m.seen(), c.boxes);
    m.expectTitledMessages();
    if (c.boxes.contains(QStringLiteral("dialog: TFMSefaz"))) {
        EXPECT_EQ(memo, c.sefazMemo);
    }
    QStringList fieldsAfter;
    for (const QLineEdit* field : page.fields)
        fieldsAfter << field->text();
    EXPECT_EQ(fieldsAfter, c.fieldsAfter);
    for (const char* other : kFunctions) {
        if (qstrcmp(other, function) != 0) {
            EXPECT_EQ(m.device().callCount(other), 0) << other;
        }
    }
    EXPECT_FALSE(w.lastCall.answerFields.has_value());

    if (!c.answer) {
        EXPECT_EQ(m.device().callCount(function), 0);
        EXPECT_TRUE(w.lastCall.sessionNumber.isEmpty());
    } else {
        EXPECT_EQ(m.device().callCount(function), 1);
        EXPECT_EQ(m.device().argCount(function), 1 + c.sent.size());
        if (m.device().callCount(function) == 1 && m.device().argCount(function) == 1 + c.sent.size()) {
            EXPECT_EQ(QString::fromLatin1(m.device().arg(function, 0)).toInt(), w.lastCall.sessionNumber.toInt());
            for (qsizetype i = 0; i < c.sent.size(); ++i)
                EXPECT_EQ(m.device().arg(function, int(i) + 1), c.sent[i]) << "argument " << i + 1;
        }
        EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), w.lastCall.sessionNumber);
        EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(c.answer));
    }
    if (c.pageAfter)
        c.pageAfter(w);
}

// The code change page afterwards: locked or not, where the focus is (0: the authorising code,
// 1: the new code, -1: not checked), the emergency box, and the state it takes when shown again.
std::function<void(MainWindow&)> codeChangeAfter(bool emergency, bool unlocked, int focus)
{
    return [=](MainWindow& w) {
        CodeChangePage* p = w.codeChangePage;
        expectUnlocked(p, unlocked);
        if (focus >= 0) {
            EXPECT_TRUE((focus == 0 ? p->currentCodeEdit : p->newCodeEdit)->hasFocus());
        }
        // A success unticks the emergency box too; anything else leaves it as it was.
        const bool emergencyAfter = emergency && unlocked;
        EXPECT_EQ(p->emergencyCheck->isChecked(), emergencyAfter);
        EXPECT_EQ(p->currentCodeLabel->text(), emergencyAfter ? kEmergencyLabel : kCurrentLabel);

        // Shown again, the page takes the state its first box says.
        w.networkPageButton->click();
        w.codeChangePageButton->click();
        expectUnlocked(p, unlocked);
        EXPECT_EQ(p->changeCodeButton->text(), QStringLiteral("Trocar"));
    };
}

QString box(const char* text)
{
    return QStringLiteral("message: ") + QString::fromUtf8(text);
}

std::vector<OperationCase> operationCases()
{
    using enum Operation;
    const QString shortCodeBox = QStringLiteral("message: ") + kShortCode;
    const QString tfmsefaz = QStringLiteral("dialog: TFMSefaz");
    const char* const unblocked = "123456|17000|Equipamento SAT desbloqueado com sucesso||";
    const char* const changed = "123456|18000|Código de ativação alterado com sucesso||";
    const QString changedBox = box("18000: Código de ativação alterado com sucesso");
    const QList<QByteArray> newCode = {"abcdefgh", "abcdefgh"};
    const QStringList emptied = {QString(), QString(), QString()};
    const QStringList typed = {kActivationCode, QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")};
    return {
        // The block page's two buttons.
        {"unblock_short_code", Unblock, {QStringLiteral(" 1234567\t")}, nullptr, {}, {shortCodeBox}, {}, {QString()}},
        {"block_empty_code", Block, {QString()}, nullptr, {}, {shortCodeBox}, {}, {QString()}},
        {"unblock_success_code_sent_trimmed", Unblock, {QStringLiteral("  12345678 ")}, unblocked, {"12345678"},
         {box("17000: Equipamento SAT desbloqueado com sucesso")}, {}, {QString()}},
        {"block_success", Block, {kActivationCode}, "123456|16000|Equipamento SAT bloqueado com sucesso||",
         {"12345678"}, {box("16000: Equipamento SAT bloqueado com sucesso")}, {}, {QString()}},
        {"block_error_shown_like_a_success", Block, {kActivationCode}, "123002|16002|Equipamento SAT já está bloqueado||",
         {"12345678"}, {box("16002: Equipamento SAT já está bloqueado")}, {}, {QString()}},
        {"unblock_error_shown_like_a_success", Unblock, {kActivationCode}, "123007|17007|SAT bloqueado para desativação||",
         {"12345678"}, {box("17007: SAT bloqueado para desativação")}, {}, {QString()}},
        {"block_without_field_2_shows_no_box", Block, {kActivationCode}, "123456|16000", {"12345678"}, {}, {},
         {QString()}},
        {"unblock_without_any_separator_shows_no_box", Unblock, {kActivationCode}, "Resposta sem nenhum separador",
         {"12345678"}, {}, {}, {QString()}},
        {"block_then_tax_authority_box", Block, {kActivationCode},
         "123003|16003|Erro de comunicação com a SEFAZ|1999|Rejeição: SAT não encontrado", {"12345678"},
         {box("16003: Erro de comunicação com a SEFAZ"), tfmsefaz},
         QStringLiteral("Código: 1999\n\nRejeição: SAT não encontrado"), {QString()}},
        {"unblock_accented_code_sent_in_8_bit", Unblock, {QStringLiteral("códigoçã")}, unblocked,
         {"c\xF3" "digo\xE7\xE3"}, {box("17000: Equipamento SAT desbloqueado com sucesso")}, {}, {QString()}},

        // The software update page.
        {"update_short_code", Update, {QStringLiteral("  1234567  ")}, nullptr, {}, {shortCodeBox}, {}, {QString()}},
        {"update_code_between_blanks_sent_trimmed", Update, {QStringLiteral(" \t12345678  ")},
         "123456|14000|Software atualizado com sucesso||", {"12345678"},
         {box("14000: Software atualizado com sucesso")}, {}, {QString()}},
        {"update_error_shown_like_a_success", Update, {kActivationCode}, "123003|14003|Erro na atualização||",
         {"12345678"}, {box("14003: Erro na atualização")}, {}, {QString()}},
        {"update_without_field_2_no_box", Update, {kActivationCode}, "123456|14000", {"12345678"}, {}, {}, {QString()}},
        {"update_then_tax_authority_box", Update, {kActivationCode},
         "123456|14000|Software atualizado com sucesso|1234|Atualização registrada", {"12345678"},
         {box("14000: Software atualizado com sucesso"), tfmsefaz},
         QStringLiteral("Código: 1234\n\nAtualização registrada"), {QString()}},

        // The code change page: the authorising code, its type (1 the current code, 2 the
        // emergency code), the new code and its confirmation.
        {"change_new_code_between_blanks_sent_trimmed", Change,
         {QStringLiteral(" 12345678 "), QStringLiteral("  abcdefgh "), QStringLiteral("abcdefgh\t")}, changed,
         {"12345678", "1", "abcdefgh", "abcdefgh"}, {changedBox}, {}, emptied, codeChangeAfter(false, false, -1)},
        {"change_short_new_code_refused", Change,
         {kActivationCode, QStringLiteral(" 1234567 "), QStringLiteral(" 1234567 ")}, nullptr, {},
         {box("Novo código de ativação deve ter no mínimo 8 caracteres.")}, {}, {kActivationCode, QString(), QString()},
         codeChangeAfter(false, true, 1)},
        {"change_confirmation_differing_only_in_case_refused", Change,
         {kActivationCode, QStringLiteral("abcdefgh"), QStringLiteral("ABCDEFGH")}, nullptr, {},
         {box("Erro na confirmação do novo Código de Ativação.")}, {}, {kActivationCode, QString(), QString()},
         codeChangeAfter(false, true, 1)},
        {"change_empty_authorising_code_sent_empty", Change,
         {QString(), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")}, "123001|18001|Código de ativação inválido||",
         QList<QByteArray>{"", "1"} + newCode, {box("18001: Código de ativação inválido")}, {}, emptied,
         codeChangeAfter(false, true, 0)},
        {"change_emergency_code_sends_type_2_and_locks_on_success", EmergencyChange,
         {QStringLiteral("emergencia"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")}, changed,
         QList<QByteArray>{"emergencia", "2"} + newCode, {changedBox}, {}, emptied, codeChangeAfter(true, false, -1)},
        {"change_failure_empties_the_three_fields_and_stays_unlocked", EmergencyChange,
         {QStringLiteral("errada"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")},
         "123002|18002|Código de ativação de emergência incorreto||", QList<QByteArray>{"errada", "2"} + newCode,
         {box("18002: Código de ativação de emergência incorreto")}, {}, emptied, codeChangeAfter(true, true, 0)},
        {"change_success_then_tax_authority_box", Change, typed,
         "123456|18000|Código de ativação alterado com sucesso|1234|Mensagem da SEFAZ",
         QList<QByteArray>{"12345678", "1"} + newCode, {changedBox, tfmsefaz},
         QStringLiteral("Código: 1234\n\nMensagem da SEFAZ"), emptied, codeChangeAfter(false, false, -1)},
        {"change_too_short_answer_shows_it_and_keeps_the_fields", Change, typed, "123456|18000",
         QList<QByteArray>{"12345678", "1"} + newCode, {box("Resposta do SAT incompleta: 123456|18000")}, {}, typed,
         codeChangeAfter(false, true, -1)},
        {"change_answer_without_separator_decoded_from_utf8", Change, typed, "Resposta inválida",
         QList<QByteArray>{"12345678", "1"} + newCode, {box("Resposta do SAT incompleta: Resposta inválida")}, {},
         typed, codeChangeAfter(false, true, -1)},
        {"change_empty_answer", EmergencyChange,
         {QStringLiteral("emergencia"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")}, "",
         QList<QByteArray>{"emergencia", "2"} + newCode, {box("Resposta do SAT incompleta: ")}, {},
         {QStringLiteral("emergencia"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")},
         codeChangeAfter(true, true, -1)},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, CodeOperation, ::testing::ValuesIn(operationCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

} // namespace
