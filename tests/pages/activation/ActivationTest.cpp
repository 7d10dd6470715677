/*
 * Tests the activation page through its real widgets: the form is filled, the button clicked, and
 * the result read from the boxes shown, the focus, the parameter store and the calls the simulated
 * device counted. Expected boxes and answers have to be queued before the click, because the click
 * runs the whole exchange before it returns. Two parameterised suites cover the inputs refused
 * before any call and the reactions to the device's answer; the single tests cover cancelling, the
 * arguments sent and the length limit.
 */
#include "store/ParameterStore.h"
#include "widgets/PageContext.h"
#include "pages/activation/ActivationPage.h"
#include "pages/endtoend/TestsPage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The line ends are "\n\r" in that order and the comparison is exact, so changing them to the
// usual "\r\n" fails the cancel test.
const QString kConfirmText = QStringLiteral(
    "Por favor aguarde.\n\rEsta função pode demorar alguns minutos.\n\n\rClique OK para continuar.");

// A program on the simulated device, activation without its simulated wait, the window shown
// (so focus can be seen) and the activation page open.
struct ActivationFixture {
    TestProgram program;
    MainWindow* w = nullptr;
    ActivationPage* page = nullptr;

    ActivationFixture()
    {
        program.addEmulator();
        // The settings file carries the library's name plus ".estado" and is written before
        // start(), so it is in place before the program runs.
        program.addFile(BuildFlavor::current().libraryFiles.first() + QStringLiteral(".estado"),
                        "atrasoAtivacaoMs=0\n");
        w = &program.start();
        w->show();
        // Focus is seen only in the active window.
        w->activateWindow();
        // Activation of the window arrives as an event; without handling it here the focus checks
        // could find no focused widget.
        QApplication::processEvents();
        w->activationPageButton->click();
        page = w->activationPage;
    }
    void fill(const QString& code, const QString& conf, const QString& cnpj, int uf)
    {
        page->activationCodeEdit->setText(code);
        page->activationCodeConfirmEdit->setText(conf);
        page->taxpayerCnpjEdit->setValue(cnpj);
        // An index of -1 leaves the list without a choice, which the no_uf_chosen row relies on.
        page->ufList->setCurrentIndex(uf);
    }
    QString stored(ParameterField field) { return w->store().stringValue(field); }
};

// One refused form. `uf` is a position in the list, not the code sent to the device; the message
// is read as UTF-8 because of its accents, the other texts as Latin-1.
struct RefusedCase {
    const char* name;
    const char* code;
    const char* conf;
    const char* cnpj;
    int uf;
    const char* message;
    const char* codeAfter;  // what the fields hold afterwards
    const char* confAfter;
    const char* focus;      // objectName of the focused field
};
// GoogleTest finds this by argument type and prints the row's name instead of the bytes of the
// struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ActivationRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ActivationRefused, ShowsItsMessageAndSendsNothing)
{
    const RefusedCase& c = GetParam();
    ActivationFixture a;
    a.fill(QString::fromLatin1(c.code), QString::fromLatin1(c.conf), QString::fromLatin1(c.cnpj), c.uf);
    // No confirmation is scripted, so a page that asked for one before checking its fields would
    // fail here.
    a.program.ui.expectMessage(QString::fromUtf8(c.message));
    a.page->activateButton->click();

    EXPECT_EQ(a.page->activationCodeEdit->text(), QString::fromLatin1(c.codeAfter));
    EXPECT_EQ(a.page->activationCodeConfirmEdit->text(), QString::fromLatin1(c.confAfter));
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
    EXPECT_EQ(a.program.device().callCount("AtivarSAT"), 0);
    EXPECT_EQ(a.stored(ParameterField::CNPJContribuinte), QString());
    // The value a new store gives. The rows choose position 25 or nothing, so a choice stored in
    // spite of the refusal would not read 35.
    EXPECT_EQ(a.stored(ParameterField::uf), QStringLiteral("35"));
    // A refused form does not even use up a session number.
    EXPECT_EQ(a.w->lastCall.sessionNumber, QString());
}

// Each row breaks one rule. The first code has eleven characters but only seven without its
// blanks, which is below eight. A code that is too short empties its own field, two that differ
// (here only in the case of the last letter) empty both, and a bad CNPJ or a missing UF leaves the
// codes alone. In every row the focus goes to the field to correct, the first code field when the
// two differ.
const RefusedCase kRefused[] = {
    {"short_code_between_blanks", "  1234567  ", "12345678", "16716114000172", 25,
     "Código de Ativação deve ter no mínimo 8 caracteres.", "", "12345678", "EdtCodAtiv2"},
    {"short_confirmation", "12345678", "1234567", "16716114000172", 25,
     "Código de Ativação deve ter no mínimo 8 caracteres.", "12345678", "", "EdtCodAtiv2Conf"},
    {"codes_differ_in_case", "abcdefgh", "abcdefgH", "16716114000172", 25,
     "Erro na confirmação do Código de Ativação.", "", "", "EdtCodAtiv2"},
    {"wrong_check_digit", "12345678", "12345678", "16716114000173", 25, "CNPJ inválido.", "12345678",
     "12345678", "EdtCNPJContrib"},
    {"incomplete_cnpj", "12345678", "12345678", "1671611400", 25, "CNPJ inválido.", "12345678", "12345678",
     "EdtCNPJContrib"},
    {"no_uf_chosen", "12345678", "12345678", "16716114000172", -1, "UF inválida.", "12345678", "12345678", "cbo"},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Activation, ActivationRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Activation, CancelSendsNothingButKeepsTheTaxpayer)
{
    ActivationFixture a;
    a.fill(kActivationCode, kActivationCode, kCnpjSoftwareHouse, 26);
    a.program.ui.answerConfirm(false);
    a.page->activateButton->click();

    // Asserted because the lines below index the first box; the size also shows that no second box
    // followed the cancelled confirmation.
    ASSERT_EQ(a.program.ui.shown.size(), 1);
    EXPECT_EQ(a.program.ui.shown[0].kind, QStringLiteral("confirm"));
    EXPECT_EQ(a.program.ui.shown[0].caption, kApplicationTitle);
    EXPECT_EQ(a.program.ui.shown[0].text, kConfirmText);
    EXPECT_EQ(a.program.device().callCount("AtivarSAT"), 0);
    EXPECT_EQ(a.page->activationCodeEdit->text(), QString());
    EXPECT_EQ(a.page->activationCodeConfirmEdit->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), a.page->activationCodeEdit);
    // The taxpayer and the UF are stored whatever the answer to the confirmation, while the codes
    // are wiped from the form.
    EXPECT_EQ(a.stored(ParameterField::CNPJContribuinte), kCnpjSoftwareHouse);
    EXPECT_EQ(a.stored(ParameterField::uf), QStringLiteral("26"));

    // Opening the page again brings them back, with the codes emptied.
    a.page->activationCodeEdit->setText(QStringLiteral("typed"));
    a.w->homeButton->click();
    a.w->activationPageButton->click();
    EXPECT_EQ(a.page->activationCodeEdit->text(), QString());
    // text() carries the punctuation of the mask, value() the fourteen digits alone; the store and
    // the device get the digits.
    EXPECT_EQ(a.page->taxpayerCnpjEdit->text(), QStringLiteral("16.716.114/0001-72"));
    EXPECT_EQ(a.page->taxpayerCnpjEdit->value(), kCnpjSoftwareHouse);
    EXPECT_EQ(a.page->ufList->currentText(), QStringLiteral("TO"));
    EXPECT_EQ(a.w->pageStack->currentWidget(), a.page);
}

// The simulated device itself activates: what crossed the boundary is read back from it.
TEST(Activation, SendsTheUfCodeOfTheChosenUnit)
{
    struct Row {
        int position;
        const char* letters;
        const char* ibgeCode;
    };
    // A new fixture for each row makes the call count start at zero. The position and the code
    // sent are unrelated numbers: position 26 is TO and goes out as 17, position 25 is SP and goes
    // out as 35.
    for (const Row r : {Row{0, "AC", "12"}, Row{26, "TO", "17"}, Row{25, "SP", "35"}}) {
        SCOPED_TRACE(r.letters);
        ActivationFixture a;
        EXPECT_EQ(a.page->ufList->itemText(r.position), QLatin1String(r.letters));
        // Only the first code has blanks around it, so the two match only if blanks are removed
        // before the comparison. The device must get the ten characters of "segredo-32".
        a.fill(QStringLiteral("  segredo-32  "), QStringLiteral("segredo-32"), kTaxpayerCnpj,
               r.position);
        a.program.ui.answerConfirm(true);
        a.program.ui.expectMessage(kActivated);
        a.page->activateButton->click();

        EmulatorControl& device = a.program.device();
        EXPECT_EQ(device.callCount("AtivarSAT"), 1);
        EXPECT_EQ(device.argCount("AtivarSAT"), 5);
        // Without the one call there are no arguments to read; the other states still run.
        if (device.callCount("AtivarSAT") != 1 || device.argCount("AtivarSAT") != 5)
            continue;
        EXPECT_EQ(device.arg("AtivarSAT", 0), a.w->lastCall.sessionNumber.toLatin1());
        EXPECT_EQ(device.arg("AtivarSAT", 1), QByteArray("1"));
        EXPECT_EQ(device.arg("AtivarSAT", 2), QByteArray("segredo-32"));
        EXPECT_EQ(device.arg("AtivarSAT", 3), QByteArray("11222333000181"));
        EXPECT_EQ(device.arg("AtivarSAT", 4), QByteArray(r.ibgeCode));
        // The store keeps the position in the list, not the code sent: for SP it holds 25 although
        // the device received 35.
        EXPECT_EQ(a.stored(ParameterField::uf), QString::number(r.position));
        // The fields keep their contents after the call; the session field shows its number.
        EXPECT_EQ(a.page->activationCodeEdit->text(), QStringLiteral("  segredo-32  "));
        EXPECT_EQ(a.w->testsPage->sessionNumberEdit->text(), a.w->lastCall.sessionNumber);
        EXPECT_EQ(a.page->certificateTypeButtons->checkedId(), 0);
    }
}

TEST(Activation, ThirtyTwoCharacterCodesAreAcceptedAndTheThirtyThirdCannotBeTyped)
{
    ActivationFixture a;
    const QString code = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    // The code fields start empty so that the typed keys alone make up their contents.
    a.fill(QString(), QString(), kCnpjSoftwareHouse, 25);
    // Typed key by key, as a user would, so that the field's own limit acts: 26 letters and 6
    // digits make 32 characters, and the extra "6" must be dropped.
    QTest::keyClicks(a.page->activationCodeEdit, code + QStringLiteral("6"));
    QTest::keyClicks(a.page->activationCodeConfirmEdit, code + QStringLiteral("6"));
    EXPECT_EQ(a.page->activationCodeEdit->text(), code);
    a.program.ui.answerConfirm(true);
    a.program.ui.expectMessage(kActivated);
    a.page->activateButton->click();
    EXPECT_EQ(a.program.device().arg("AtivarSAT", 2), code.toLatin1());
}

// An answer the device is made to give, with the text of the box that must follow.
struct AnswerCase {
    const char* name;
    QByteArray answer;
    const char* message; // nullptr: no box
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ActivationAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ActivationAnswer, ReactsToTheReturnCode)
{
    const AnswerCase& c = GetParam();
    ActivationFixture a;
    a.fill(kActivationCode, kActivationCode, kCnpjSoftwareHouse, 25);
    // Replaces the device's answer to the next activation call, so it has to be set before the
    // click.
    a.program.device().forceNext("AtivarSAT", c.answer);
    a.program.ui.answerConfirm(true);
    // With nothing queued for a silent row, an unexpected box fails the test by itself.
    if (c.message)
        a.program.ui.expectMessage(QString::fromUtf8(c.message));
    a.page->activateButton->click();
    // messages() lists plain boxes only, so the confirmation answered above does not appear in it.
    EXPECT_EQ(a.program.ui.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    // The status line shows the answer as received, even one too short to give a message.
    EXPECT_EQ(a.w->statusLineLabel->text(), QString::fromUtf8(c.answer));
    EXPECT_FALSE(a.w->lastCall.answerFields.has_value());
}

// Success is decided by the code 04000 alone: the device's text "qualquer coisa" is replaced by
// the program's own. Other codes show "code: text". "123456|04001" ends after its second field, so
// there is no text to show and no box appears.
const AnswerCase kAnswers[] = {
    {"success_whatever_field_2", "123456|04000|qualquer coisa||", "SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial."},
    {"refusal_shows_code_and_message", "123456|04098|SAT em processamento. Tente novamente.||",
     "04098: SAT em processamento. Tente novamente."},
    {"accented_message_decoded", "123456|04003|Erro de comunica\xc3\xa7\xc3\xa3o com a SEFAZ||",
     "04003: Erro de comunicação com a SEFAZ"},
    {"too_short_answer_is_silent", "123456|04001", nullptr},
    {"empty_answer_is_silent", "", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Activation, ActivationAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
