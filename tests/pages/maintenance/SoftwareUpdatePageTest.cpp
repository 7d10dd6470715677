#include "tests/pages/maintenance/MaintenanceProgram.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "widgets/SefazMessageDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct UpdateCase {
    const char* name;
    const char* typed;
    const char* answer; // forced answer; nullptr: no call expected
    const char* sent;
    QStringList boxes;
};

void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoftwareUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(SoftwareUpdate, ShowsTheDevicesAnswerAndEmptiesTheCode)
{
    const UpdateCase& c = GetParam();
    MaintenanceProgram m;
    MainWindow& w = *m.w;
    if (c.answer)
        m.device().forceNext("AtualizarSoftwareSAT", c.answer);
    QString memo;
    m.expectBoxes(c.boxes, memo);

    w.softwareUpdatePageButton->click();
    EXPECT_EQ(w.pageStack->currentWidget(), w.softwareUpdatePage);
    w.softwareUpdatePage->activationCodeEdit->setText(QString::fromUtf8(c.typed));
    w.softwareUpdatePage->updateButton->click();

    EXPECT_EQ(m.seen(), c.boxes);
    m.expectTitledMessages();
    if (c.boxes.contains(QStringLiteral("dialog: TFMSefaz"))) {
        EXPECT_EQ(memo, QStringLiteral("Código: 1234\n\nAtualização registrada"));
    }
    EXPECT_EQ(w.softwareUpdatePage->activationCodeEdit->text(), QString());
    if (!c.sent) {
        EXPECT_EQ(m.device().callCount("AtualizarSoftwareSAT"), 0);
        return;
    }
    ASSERT_EQ(m.device().callCount("AtualizarSoftwareSAT"), 1);
    ASSERT_EQ(m.device().argCount("AtualizarSoftwareSAT"), 2);
    EXPECT_EQ(m.device().arg("AtualizarSoftwareSAT", 1), QByteArray(c.sent));
    EXPECT_EQ(QString::fromLatin1(m.device().arg("AtualizarSoftwareSAT", 0)).toInt(), w.lastCall.sessionNumber.toInt());
    EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), w.lastCall.sessionNumber);
    EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(c.answer));
    EXPECT_FALSE(w.lastCall.answerFields.has_value());
}

const UpdateCase kUpdateCases[] = {
    {"short_code", "  1234567  ", nullptr, nullptr,
     {QStringLiteral("message: Código de Ativação deve ter no mínimo 8 caracteres.")}},
    {"code_between_blanks_sent_trimmed", " \t12345678  ", "123456|14000|Software atualizado com sucesso||",
     "12345678", {QStringLiteral("message: 14000: Software atualizado com sucesso")}},
    {"error_shown_like_a_success", "12345678", "123003|14003|Erro na atualização||", "12345678",
     {QStringLiteral("message: 14003: Erro na atualização")}},
    {"without_field_2_no_box", "12345678", "123456|14000", "12345678", {}},
    {"then_tax_authority_box", "12345678", "123456|14000|Software atualizado com sucesso|1234|Atualização registrada",
     "12345678",
     {QStringLiteral("message: 14000: Software atualizado com sucesso"), QStringLiteral("dialog: TFMSefaz")}},
};

INSTANTIATE_TEST_SUITE_P(Table, SoftwareUpdate, ::testing::ValuesIn(kUpdateCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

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
    w.softwareUpdatePage->activationCodeEdit->setText(QStringLiteral("87654321"));
    w.softwareUpdatePage->updateButton->click();
    m.program.ui.expectMessage(QStringLiteral("14000: Software atualizado com sucesso"));
    w.softwareUpdatePage->activationCodeEdit->setText(kActivationCode);
    w.softwareUpdatePage->updateButton->click();
    EXPECT_EQ(w.softwareUpdatePage->activationCodeEdit->text(), QString());
    EXPECT_EQ(m.device().callCount("AtualizarSoftwareSAT"), 2);
}

} // namespace
