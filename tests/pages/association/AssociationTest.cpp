/*
 * Tests the page that associates the commercial application's signature with the device. A typical
 * test fills the form, forces the device's answer, queues the boxes it expects in order and clicks
 * the button, then reads the result from the page, the store and the arguments the simulated
 * device received. The signature is either typed or read from a file, and the same field holds the
 * text or the path. A forced answer and the queued boxes must be ready before the click, which
 * runs the whole exchange before returning.
 */
#include "widgets/SignatureFile.h"
#include "store/ParameterStore.h"
#include "pages/association/AssociationPage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kNotFound = QStringLiteral("Arquivo especificado não foi encontrado!");
// The third field is a second code. Its value 0000 adds nothing to the message, whereas other
// values are shown in brackets, as the rows of kAnswers check.
const QByteArray kRegistered = "123456|13000|0000|Assinatura do AC Registrada||";

// Synthetic numbers with right check digits: the standard's development-kit software house and
// a made-up taxpayer.

struct AssociationFixture {
    // The program is a member of the fixture, so the window and the page behind the two pointers
    // live exactly as long as one test's fixture.
    TestProgram program;
    MainWindow* w = nullptr;
    AssociationPage* page = nullptr;

    AssociationFixture()
    {
        program.addEmulator();
        w = &program.start();
        w->show();
        // Focus is seen only in the active window.
        w->activateWindow();
        QApplication::processEvents();
        w->associationPageButton->click();
        page = w->associationPage;
    }
    // The taxpayer comes before the software house here, as in the order of the checks; the device
    // gets the two the other way round. `signature` is a path when the page is in file mode.
    void fill(const QString& code, const QString& taxpayer, const QString& softwareHouse, const QString& signature)
    {
        page->activationCodeEdit->setText(code);
        page->taxpayerCnpjEdit->setValue(taxpayer);
        page->softwareHouseCnpjEdit->setValue(softwareHouse);
        page->signature->edit->setText(signature);
    }
    // Call this before fill(): switching the mode empties the signature field, so a path set
    // earlier would be lost.
    void fileMode() { page->signature->modeButtons->button(1)->click(); }
    // Writes the file into the exe folder and returns its full path, ready to be put into the
    // signature field.
    QString file(const QString& name, const QByteArray& bytes)
    {
        program.addFile(name, bytes);
        return program.path(name);
    }
    QString stored(ParameterField field) { return w->store().stringValue(field); }
    int calls() { return program.device().callCount("AssociarAssinatura"); }
};

// The notice under the form is found by its own name, as the accessibility bus finds it.
TEST(Association, NoticeKeepsItsObjectName)
{
    AssociationFixture a;
    auto* memo = a.page->findChild<QPlainTextEdit*>(QStringLiteral("Memo4"));
    ASSERT_NE(memo, nullptr);
    // The lookup by name and the page's own accessor must lead to the same widget, so a second
    // memo with that name cannot take its place.
    EXPECT_EQ(memo, a.page->notice());
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("APÓS O SAT ESTAR ATIVADO")));
}

TEST(Association, BothCnpjsInvalidShowsOnlyTheTaxpayersMessage)
{
    AssociationFixture a;
    // Both numbers have a wrong last digit (2 for 1, 3 for 2). One box is queued, so a second
    // message about the software house would fail the test.
    a.fill(kActivationCode, QStringLiteral("11222333000182"), QStringLiteral("16716114000173"),
           QStringLiteral("assinatura"));
    a.program.ui.expectMessage(QStringLiteral("CNPJ Contribuinte inválido."));
    a.page->associateButton->click();
    EXPECT_EQ(QApplication::focusWidget(), a.page->taxpayerCnpjEdit);
    EXPECT_EQ(a.calls(), 0);

    // With the taxpayer corrected, the same click gets as far as the software house and stops
    // there.
    a.page->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
    a.program.ui.expectMessage(QStringLiteral("CNPJ Software House inválido."));
    a.page->associateButton->click();
    EXPECT_EQ(QApplication::focusWidget(), a.page->softwareHouseCnpjEdit);
    EXPECT_EQ(a.calls(), 0);
    // Neither refused attempt may leave a trace in the store.
    EXPECT_EQ(a.stored(ParameterField::CNPJSH), QString());
}

TEST(Association, SendsSoftwareHouseThenTaxpayerAndStoresBeforeTheCall)
{
    AssociationFixture a;
    // The blanks around the code and the signature must reach neither the device nor the store.
    a.fill(QStringLiteral("  12345678  "), kTaxpayerCnpj, kCnpjSoftwareHouse, QStringLiteral("  SGR-SAT SISTEMA  "));
    a.program.device().forceNext("AssociarAssinatura", kRegistered);
    a.program.ui.expectMessage(QStringLiteral("13000: Assinatura do AC Registrada"));
    a.page->associateButton->click();

    EmulatorControl& device = a.program.device();
    // Asserted because the lines below read the arguments by index.
    ASSERT_EQ(device.argCount("AssociarAssinatura"), 4);
    EXPECT_EQ(device.arg("AssociarAssinatura", 0), a.w->lastCall.sessionNumber.toLatin1());
    EXPECT_EQ(device.arg("AssociarAssinatura", 1), kActivationCode.toLatin1());
    // The two CNPJs travel as one argument of 28 digits without a separator: 16716114000172 of the
    // software house, then 11222333000181 of the taxpayer. Swapping them would still give 28
    // digits, so the order is checked here.
    EXPECT_EQ(device.arg("AssociarAssinatura", 2), QByteArray("1671611400017211222333000181"));
    EXPECT_EQ(device.arg("AssociarAssinatura", 3), QByteArray("SGR-SAT SISTEMA"));
    EXPECT_EQ(a.stored(ParameterField::CNPJSH), kCnpjSoftwareHouse);
    EXPECT_EQ(a.stored(ParameterField::Assinatura), QStringLiteral("SGR-SAT SISTEMA"));
    // Association never writes the taxpayer's CNPJ: activation does.
    EXPECT_EQ(a.stored(ParameterField::CNPJContribuinte), QString());
}

// A forced answer and the box it must lead to.
struct AnswerCase {
    const char* name;
    QByteArray answer;
    const char* message; // nullptr: no box
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AssociationAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Success and refusal differ only in the message; the store holds the new values either way.
TEST_P(AssociationAnswer, ShowsTheAnswerAndKeepsTheStoredValues)
{
    const AnswerCase& c = GetParam();
    AssociationFixture a;
    a.fill(kActivationCode, kTaxpayerCnpj, kCnpjSoftwareHouse, QStringLiteral("ASSINATURA"));
    a.program.device().forceNext("AssociarAssinatura", c.answer);
    // A null message queues nothing, so any box shown for that row fails the test.
    if (c.message)
        a.program.ui.expectMessage(QString::fromUtf8(c.message));
    a.page->associateButton->click();
    EXPECT_EQ(a.program.ui.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    // Checked for the refused and the too short answers as well: the values are not rolled back
    // when the device says no.
    EXPECT_EQ(a.stored(ParameterField::CNPJSH), kCnpjSoftwareHouse);
    EXPECT_EQ(a.stored(ParameterField::Assinatura), QStringLiteral("ASSINATURA"));
    EXPECT_EQ(a.page->activationCodeEdit->text(), kActivationCode);
}

// The string literals are split after "\xa7" and "\xb3" because the letters that follow, "a" and
// "d", are hexadecimal digits and would be taken into the escape. The code in the third field goes
// into brackets, so 1234 gives "13002: [1234] ...". The last row ends after that field and has no
// text to show.
const AnswerCase kAnswers[] = {
    {"no_brackets_with_0000", kRegistered, "13000: Assinatura do AC Registrada"},
    {"brackets_with_a_code", "123456|13002|1234|Erro na chave de seguran\xc3\xa7" "a||",
     "13002: [1234] Erro na chave de segurança"},
    {"refused", "123456|13001|1452|C\xc3\xb3" "digo de ativa\xc3\xa7\xc3\xa3o inv\xc3\xa1lido||",
     "13001: [1452] Código de ativação inválido"},
    {"too_short_is_silent", "123456|13001|0000", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Association, AssociationAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Association, SignatureFileLinesAreJoinedAndShownBeforeTheCodeIsChecked)
{
    AssociationFixture a;
    a.fileMode();
    // Both kinds of line end are removed with nothing put in their place, while the blank after CD
    // is kept: "AB", "CD " and "EF" become "ABCD EF".
    const QString path = a.file(QStringLiteral("assinatura.txt"), "AB\r\nCD \nEF");
    a.fill(QStringLiteral("1234567"), kTaxpayerCnpj, kCnpjSoftwareHouse, path);
    // The queue fixes the order: the file's contents are shown first, then the complaint about the
    // seven-character code.
    a.program.ui.expectMessage(QStringLiteral("ABCD EF"));
    a.program.ui.expectMessage(kShortCode);
    a.page->associateButton->click();
    EXPECT_EQ(a.page->activationCodeEdit->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), a.page->activationCodeEdit);
    EXPECT_EQ(a.calls(), 0);

    // Only the code was emptied, so the path is still in its field. The second click shows the
    // contents once more before it calls the device.
    a.page->activationCodeEdit->setText(kActivationCode);
    a.program.device().forceNext("AssociarAssinatura", kRegistered);
    a.program.ui.expectMessage(QStringLiteral("ABCD EF"));
    a.program.ui.expectMessage(QStringLiteral("13000: Assinatura do AC Registrada"));
    a.page->associateButton->click();
    EXPECT_EQ(a.program.device().arg("AssociarAssinatura", 3), QByteArray("ABCD EF"));
    // The store receives the signature itself, not the path of the file it came from.
    EXPECT_EQ(a.stored(ParameterField::Assinatura), QStringLiteral("ABCD EF"));
}

TEST(Association, SignatureFileInTheCodePageTravelsInTheCodePage)
{
    AssociationFixture a;
    a.fileMode();
    // The byte E9 is "é" in the single-byte code page and is not valid UTF-8 at this place, so the
    // file can only be read as code page text.
    const QString path = a.file(QStringLiteral("assinatura.txt"), "Jos\xe9\r\n");
    a.fill(kActivationCode, kTaxpayerCnpj, kCnpjSoftwareHouse, path);
    a.program.device().forceNext("AssociarAssinatura", kRegistered);
    a.program.ui.expectMessage(QStringLiteral("José"));
    a.program.ui.expectMessage(QStringLiteral("13000: Assinatura do AC Registrada"));
    a.page->associateButton->click();
    // The box shows the decoded name, but the device gets the single byte E9 again, not the two
    // bytes UTF-8 would use. The line end is gone.
    EXPECT_EQ(a.program.device().arg("AssociarAssinatura", 3), QByteArray("Jos\xe9"));
}

TEST(Association, EmptySignatureFileSendsAnEmptySignature)
{
    AssociationFixture a;
    a.fileMode();
    const QString path = a.file(QStringLiteral("vazio.txt"), "");
    a.fill(kActivationCode, kTaxpayerCnpj, kCnpjSoftwareHouse, path);
    a.program.device().forceNext("AssociarAssinatura", kRegistered);
    // The box with the contents appears even when there are none, so an empty text is expected
    // first.
    a.program.ui.expectMessage(QString());
    a.program.ui.expectMessage(QStringLiteral("13000: Assinatura do AC Registrada"));
    a.page->associateButton->click();
    // The count proves that a call was made, since an empty argument alone says little. An empty
    // file is accepted, unlike an empty field, which EmptySignatureFieldIsRefused covers.
    EXPECT_EQ(a.calls(), 1);
    EXPECT_EQ(a.program.device().arg("AssociarAssinatura", 3), QByteArray());
    EXPECT_EQ(a.stored(ParameterField::Assinatura), QString());
}

// A file that cannot serve as a signature: its message, nothing stored or sent, nothing typed lost.
TEST(Association, BadSignatureFilesAreRefused)
{
    struct Row {
        const char* name;
        QString message;
    };
    const QString tooLarge = QStringLiteral("O arquivo especificado é grande demais para conter uma assinatura "
                                            "(mais de 64 KB)!");
    // A path to nothing, a folder and an empty name share one message; a file that is too large
    // has its own.
    for (const Row& r : {Row{"missing", kNotFound}, Row{"folder", kNotFound}, Row{"empty_name", kNotFound},
                         Row{"megabytes", tooLarge}}) {
        AssociationFixture a;
        a.fileMode();
        // This file is not created, so the "missing" row uses the path as it is; the other rows
        // replace it.
        QString path = a.program.path(QStringLiteral("nada.txt"));
        if (QLatin1String(r.name) == QLatin1String("folder")) {
            QDir(a.program.exeDir.path()).mkdir(QStringLiteral("pasta.txt"));
            path = a.program.path(QStringLiteral("pasta.txt"));
        } else if (QLatin1String(r.name) == QLatin1String("empty_name")) {
            path = QString();
        } else if (QLatin1String(r.name) == QLatin1String("megabytes")) {
            // Three megabytes, 3145728 bytes, are far above the 64 KB named in the message, so the
            // row does not test the exact limit.
            path = a.file(QStringLiteral("grande.txt"), QByteArray(3 * 1024 * 1024, 'A'));
        }
        // The code is too short as well: the file's message alone is shown.
        a.fill(QStringLiteral("123"), kTaxpayerCnpj, kCnpjSoftwareHouse, path);
        a.program.ui.expectMessage(r.message);
        a.page->associateButton->click();
        EXPECT_EQ(a.program.ui.messages(), QStringList{r.message}) << r.name;
        // The focus goes to the signature field, not to the short code, because the file is
        // examined first.
        EXPECT_EQ(QApplication::focusWidget(), a.page->signature->edit) << r.name;
        EXPECT_EQ(a.page->signature->edit->text(), path) << r.name;
        EXPECT_EQ(a.page->activationCodeEdit->text(), QStringLiteral("123")) << r.name;
        EXPECT_EQ(a.calls(), 0) << r.name;
        EXPECT_EQ(a.stored(ParameterField::CNPJSH), QString()) << r.name;
    }
}

TEST(Association, UnreadableSignatureFileHasItsOwnMessage)
{
    // A file that opens but cannot be read, even by root: reading a process's memory at
    // address zero fails.
    AssociationFixture a;
    a.fileMode();
    // This path exists on Linux only. The code and both CNPJs are valid, so the file is the one
    // thing left to refuse.
    const QString path = QStringLiteral("/proc/self/mem");
    a.fill(kActivationCode, kTaxpayerCnpj, kCnpjSoftwareHouse, path);
    a.program.ui.expectMessage(QStringLiteral("Erro ao tentar acessar o arquivo especificado!"));
    a.page->associateButton->click();
    EXPECT_EQ(a.calls(), 0);
}

TEST(Association, EmptySignatureFieldIsRefused)
{
    AssociationFixture a;
    // Three blanks count as an empty field.
    a.fill(kActivationCode, kTaxpayerCnpj, kCnpjSoftwareHouse, QStringLiteral("   "));
    a.program.ui.expectMessage(QStringLiteral("O campo \"Assinatura da Aplic. Comercial\" deve ser preenchido!"));
    a.page->associateButton->click();
    EXPECT_EQ(QApplication::focusWidget(), a.page->signature->edit);
    EXPECT_EQ(a.calls(), 0);
}

TEST(Association, SwitchingTheFormEmptiesTheFieldAndShowsTheChooser)
{
    AssociationFixture a;
    a.page->signature->edit->setText(QStringLiteral("digitada"));
    // Id 1 is the file form and id 0 the typed one. Text typed for one form would make no sense in
    // the other, so the field must come out empty.
    a.fileMode();
    EXPECT_EQ(a.page->signature->edit->text(), QString());
    EXPECT_EQ(a.page->signature->label->text(), QStringLiteral("Arquivo"));
    // isVisible() is true only while the window itself is shown, which the fixture takes care of.
    EXPECT_TRUE(a.page->signature->browseButton->isVisible());

    const QString chosen = a.program.path(QStringLiteral("minha.txt"));
    // The answer is queued before the button is clicked, because the chooser returns within the
    // click.
    a.program.ui.answerFile(chosen);
    a.page->signature->browseButton->click();
    EXPECT_EQ(a.page->signature->edit->text(), chosen);
    EXPECT_EQ(a.program.ui.shown.last().kind, QStringLiteral("open"));
    EXPECT_EQ(a.program.ui.shown.last().caption, QStringLiteral("Selecione o Certificado"));
    // Cancelling the chooser keeps the field.
    a.program.ui.answerFile(QString());
    a.page->signature->browseButton->click();
    EXPECT_EQ(a.page->signature->edit->text(), chosen);

    // Back in the text form the chosen path must vanish too, or it could be sent as if it were the
    // signature.
    a.page->signature->modeButtons->button(0)->click();
    EXPECT_EQ(a.page->signature->edit->text(), QString());
    EXPECT_EQ(a.page->signature->label->text(), QStringLiteral("Texto"));
    EXPECT_FALSE(a.page->signature->browseButton->isVisible());
}

TEST(Association, OpeningThePageReloadsFromTheStoreAndKeepsTheForm)
{
    AssociationFixture a;
    // The values are written straight to the store, behind the page's back, so they can appear in
    // the fields only if the page reads them again.
    a.w->store().edit([&] {
        a.w->store().setStringValue(ParameterField::CNPJContribuinte, kTaxpayerCnpj);
        a.w->store().setStringValue(ParameterField::CNPJSH, kCnpjSoftwareHouse);
        a.w->store().setStringValue(ParameterField::Assinatura, QStringLiteral("guardada"));
    });
    // Switched before the reload, so that the test can tell whether the mode survives it.
    a.fileMode();
    a.page->activationCodeEdit->setText(kActivationCode);
    // The page is already open; clicking its button again must still reload it.
    a.w->associationPageButton->click();
    EXPECT_EQ(a.page->activationCodeEdit->text(), QString());
    EXPECT_EQ(a.page->taxpayerCnpjEdit->value(), kTaxpayerCnpj);
    EXPECT_EQ(a.page->softwareHouseCnpjEdit->value(), kCnpjSoftwareHouse);
    // The stored signature is filled in even though the page stays in file mode, where the field
    // otherwise holds a path.
    EXPECT_EQ(a.page->signature->edit->text(), QStringLiteral("guardada"));
    EXPECT_EQ(a.page->signature->modeButtons->checkedId(), 1);
    EXPECT_EQ(QApplication::focusWidget(), a.page->activationCodeEdit);
}

} // namespace
