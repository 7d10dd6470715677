/*
 * Drives the two end-to-end tests of the tests page, activation and production, through the real
 * dialogs against a simulated device. A typical test queues its dialog answers and expected
 * messages, clicks one test button, and then checks what the library received, the memo, CFe.xml
 * and the browser button. The click runs the whole exchange, so everything it needs has to be
 * queued first, and values seen inside a dialog are captured in locals and checked afterwards.
 * Refusals and sent documents are covered by one table of cases; the remaining tests cover the
 * dialog itself, early stops and the handling of the device's answer.
 */
#include "tests/pages/endtoend/EndToEndSupport.h"
#include "store/ParameterStore.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/SefazMessageDialog.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString kActivationTestTitle = QStringLiteral("FIM-A-FIM ATIVAÇÃO");
const QString kProductionTestTitle = QStringLiteral("FIM-A-FIM PRODUÇÃO");

// A refusal the device gives whatever was sent.
const QByteArray kRefusedAnswer = "654321|09099|Erro desconhecido||";

// Fills the four inputs a production test needs. The table's cases call it first and then spoil a
// single field, so a refusal can only come from that field.
void fillProduction(EndToEndDataDialog& f, const TestSaleData& d = kProductionData)
{
    f.taxpayerCnpjEdit->setValue(d.taxpayerCnpj);
    f.taxpayerIeEdit->setValue(d.ie);
    f.softwareHouseCnpjEdit->setValue(d.cnpjSoftwareHouse);
    f.signature->edit->setText(d.signature);
}

QByteArray base64Of(const QByteArray& bytes)
{
    return bytes.toBase64();
}

// The tests page opened from the side bar, on an activated simulated device.
class EndToEnd : public ::testing::Test {
protected:
    // The order matters: the device can be activated only once the program runs, and the record of
    // shown items is cleared last, so a test sees just what it caused itself.
    void SetUp() override
    {
        w = &startWithDevice(program);
        activateDevice(program);
        w->testsPageButton->click();
        program.ui.clearShown();
    }

    TestsPage& page() { return *w->testsPage; }
    // The library call's arguments count from 0: session number, activation code, then the
    // document.
    QByteArray sent() { return program.device().arg("TesteFimAFim", 2); }
    int calls() { return program.device().callCount("TesteFimAFim"); }
    bool cfeExists() { return QFile::exists(program.path(QStringLiteral("CFe.xml"))); }
    // Picks the "url" entries out of everything the program has shown since SetUp, which is how
    // tests tell whether the browser button opened something.
    QStringList urlsOpened()
    {
        QStringList out;
        for (const auto& s : program.ui.shown)
            if (s.kind == QLatin1String("url"))
                out << s.text;
        return out;
    }
    // A passed activation test on the simulated device itself.
    void passActivationTest()
    {
        // Both dialog answers and the message are queued before the click, since the click runs
        // through all of them. The enabled browser button is taken as the sign that the test
        // passed. A failing ASSERT here leaves only this helper, not the test that called it.
        answerCode(program);
        answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
        program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
        page().activationTestButton->click();
        ASSERT_TRUE(page().openInBrowserButton->isEnabled());
    }

    TestProgram program;
    // Set in SetUp from the running program, so it is valid only while program lives.
    MainWindow* w = nullptr;
};

// ---- the dialog ---------------------------------------------------------------------------

TEST_F(EndToEnd, DialogAsCreated)
{
    // The dialog is examined without being opened: it already exists once the program has started.
    EndToEndDataDialog& f = *w->endToEndDataDialog;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SAT - VORLA (Testes FimAFim)"));
    EXPECT_EQ(f.size(), QSize(368, 286));
    // Equal minimum and maximum sizes mean the user can't resize the dialog.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(f.taxpayerCnpjEdit->inputMask(), QStringLiteral("99.999.999/9999-99;_"));
    EXPECT_EQ(f.taxpayerIeEdit->inputMask(), QStringLiteral("999.999.999.999;_"));
    EXPECT_EQ(f.softwareHouseCnpjEdit->inputMask(), QStringLiteral("99.999.999/9999-99;_"));
    EXPECT_EQ(f.signature->edit->maxLength(), 344);
    EXPECT_EQ(f.signature->modeGroup->title(), QStringLiteral("Forma de envio:"));
    EXPECT_EQ(f.signature->modeButtons->button(0)->text(), QStringLiteral("Texto"));
    EXPECT_EQ(f.signature->modeButtons->button(1)->text(), QStringLiteral("Arquivo"));
    EXPECT_EQ(f.signature->modeButtons->checkedId(), 0);
    // As created, the label has a colon. Switching modes rewrites it without one, as the next test
    // expects ("Arquivo", then "Texto").
    EXPECT_EQ(f.signature->label->text(), QStringLiteral("Texto:"));
    // isHidden() reads the button's own state; isVisible() would be false for any child of a
    // dialog that is not open.
    EXPECT_TRUE(f.signature->browseButton->isHidden());
    EXPECT_EQ(f.signature->browseButton->text(), QStringLiteral("..."));
    EXPECT_EQ(f.okButton->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(f.okButton->isDefault());
    QStringList labels;
    for (const QLabel* label : f.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"CNPJ do Contribuinte:", "IE do Contribuinte:", "CNPJ Software House:",
                             "Assinatura do Aplicativo Comercial:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // Tab order: the three edits, the choice, the signature, "...", "Ok" (labels take no focus).
    auto nextTabStop = [](QWidget* from) {
        // The focus chain holds labels and containers too, so the walk skips widgets that don't
        // accept Tab. Coming back to the start ends the loop if there is no other stop. Visibility
        // is not looked at, which is why the hidden "..." button still counts as a stop.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    QWidget* order[] = {f.taxpayerCnpjEdit, f.taxpayerIeEdit, f.softwareHouseCnpjEdit, f.signature->modeButtons->button(0),
                        f.signature->modeButtons->button(1), f.signature->edit, f.signature->browseButton, f.okButton};
    // Neighbours are compared in pairs, and by object name instead of pointer, so that a failure
    // prints which widget came next.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1])->objectName().toStdString(), order[i]->objectName().toStdString())
            << i;
}

TEST_F(EndToEnd, ChoosingTextOrFileEmptiesTheSignatureAndShowsTheChooser)
{
    EndToEndDataDialog& f = *w->endToEndDataDialog;
    // Some text has to be present first, or the emptying done by the mode switch could not be
    // seen.
    f.signature->edit->setText(QStringLiteral("abc"));
    f.signature->modeButtons->button(1)->click();
    EXPECT_EQ(f.signature->edit->text(), QString());
    EXPECT_EQ(f.signature->label->text(), QStringLiteral("Arquivo"));
    EXPECT_FALSE(f.signature->browseButton->isHidden());

    // Queues the path that the file chooser will return to the next click on "...".
    program.ui.answerFile(QStringLiteral("/tmp/assinatura.txt"));
    f.signature->browseButton->click();
    EXPECT_EQ(f.signature->edit->text(), QStringLiteral("/tmp/assinatura.txt"));
    ASSERT_FALSE(program.ui.shown.isEmpty());
    EXPECT_EQ(program.ui.shown.last().kind, QStringLiteral("open"));
    EXPECT_EQ(program.ui.shown.last().caption, QString()); // no title
    program.ui.answerFile(QString()); // cancelled: the field keeps its path
    f.signature->browseButton->click();
    EXPECT_EQ(f.signature->edit->text(), QStringLiteral("/tmp/assinatura.txt"));

    // Going back to text mode drops the chosen path as well: a path must not be left behind to be
    // taken for the signature itself.
    f.signature->modeButtons->button(0)->click();
    EXPECT_EQ(f.signature->edit->text(), QString());
    EXPECT_EQ(f.signature->label->text(), QStringLiteral("Texto"));
    EXPECT_TRUE(f.signature->browseButton->isHidden());
}

// Every showing reloads the two CNPJs and the signature from the store; the IE and the
// choice of Texto/Arquivo keep what they held. The dialog never writes to the store.
TEST_F(EndToEnd, ShowingReloadsTheStoredValuesAndKeepsTheRest)
{
    // The stored values differ from those typed below, so a reloaded field can be told from one
    // that kept its content.
    w->store().edit([&] {
        w->store().setStringValue(ParameterField::CNPJContribuinte, kTaxpayerCnpj);
        w->store().setStringValue(ParameterField::CNPJSH, kCnpjSoftwareHouse);
        w->store().setStringValue(ParameterField::Assinatura, QStringLiteral("ASSINATURA-GUARDADA"));
    });

    QStringList first, second;
    bool enabledInProduction = false;
    answerCode(program);
    answerTestData(
        program,
        [&](EndToEndDataDialog& f) {
            first << f.taxpayerCnpjEdit->value() << f.softwareHouseCnpjEdit->value() << f.signature->edit->text();
            enabledInProduction = f.softwareHouseCnpjEdit->isEnabled() && f.taxpayerIeEdit->isEnabled()
                                  && f.signature->modeGroup->isEnabled() && f.signature->edit->isEnabled()
                                  && f.signature->browseButton->isEnabled();
            // Overwrites what the store supplied. On the second showing the two CNPJs must be back
            // to the stored values, while the IE and the file mode must have survived. The click
            // on the mode button also empties the signature, so its stored text can only reappear
            // through a reload.
            f.taxpayerCnpjEdit->setValue(QStringLiteral("99999999999999"));
            f.softwareHouseCnpjEdit->setValue(QStringLiteral("88888888888888"));
            f.taxpayerIeEdit->setValue(QStringLiteral("123456789012"));
            f.signature->modeButtons->button(1)->click();
        },
        false);
    page().productionTestButton->click();
    EXPECT_EQ(first, (QStringList{"11222333000181", "16716114000172", "ASSINATURA-GUARDADA"}));
    EXPECT_TRUE(enabledInProduction);

    bool disabledInActivation = false;
    answerCode(program);
    answerTestData(
        program,
        [&](EndToEndDataDialog& f) {
            // Reads the fields before anything is typed, so the list holds exactly what the second
            // showing put there or left in place.
            second << f.taxpayerCnpjEdit->value() << f.softwareHouseCnpjEdit->value() << f.signature->edit->text()
                   << f.taxpayerIeEdit->value() << f.signature->label->text();
            // The activation test takes only the taxpayer's CNPJ, so the other inputs are
            // disabled. They are still filled, and the file mode stays selected.
            disabledInActivation = !f.softwareHouseCnpjEdit->isEnabled() && !f.taxpayerIeEdit->isEnabled()
                                   && !f.signature->modeGroup->isEnabled() && !f.signature->edit->isEnabled()
                                   && !f.signature->browseButton->isEnabled() && f.taxpayerCnpjEdit->isEnabled()
                                   && f.okButton->isEnabled();
            EXPECT_EQ(f.signature->modeButtons->checkedId(), 1);
            EXPECT_FALSE(f.signature->browseButton->isHidden());
        },
        false);
    page().activationTestButton->click();
    EXPECT_EQ(second, (QStringList{"11222333000181", "16716114000172", "ASSINATURA-GUARDADA", "123456789012",
                                   "Arquivo"}));
    EXPECT_TRUE(disabledInActivation);
    // The software house number typed in the first showing did not reach the store. Both dialogs
    // were closed without "Ok", so the library was not called either.
    EXPECT_EQ(w->store().stringValue(ParameterField::CNPJSH), kCnpjSoftwareHouse);
    EXPECT_EQ(calls(), 0);
}

// Like the code prompt, the dialog closes only by its close box: Escape leaves it open, and
// restoring it from minimised keeps what was typed; "Ok" then runs the test with it.
TEST_F(EndToEnd, EscapeAndRestoringLeaveTheDialogOpenWithWhatWasTyped)
{
    // Recorded while the dialog is open and checked after the click returns, when the dialog is
    // gone.
    bool openAfterEscape = false;
    QString afterRestore;
    answerCode(program);
    answerTestData(program, [&](EndToEndDataDialog& f) {
        f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
        QTest::keyClick(&f, Qt::Key_Escape);
        // Visible and not confirmed together rule out both ways Escape could have ended the
        // dialog.
        openAfterEscape = f.isVisible() && !f.confirmed();
        f.setWindowState(Qt::WindowMinimized);
        // Lets the window state change be handled before the next one is made; otherwise the
        // dialog might not go through the minimised state at all.
        QApplication::processEvents();
        f.setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        afterRestore = f.taxpayerCnpjEdit->value();
    });
    program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    page().activationTestButton->click();
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(afterRestore, kTaxpayerCnpj);
    EXPECT_EQ(calls(), 1);
    // An empty queue shows that the prompt, the dialog and the message all really appeared.
    EXPECT_TRUE(program.ui.queueEmpty());
}

// ---- the runs, as one table ---------------------------------------------------------------

struct RunCase {
    const char* name;
    // Chooses the button to click and the title expected on the page.
    bool production;
    // Runs inside the open dialog, before the signature file is chosen and "Ok" is pressed.
    std::function<void(EndToEndDataDialog&)> fill;
    const char* signatureFile; // "Arquivo" mode: the file's content, chosen with "..."
    bool forceRefusal;         // the device refuses whatever it gets (else it judges for itself)
    // Used twice: queued as expected messages before the click, then compared with the messages
    // actually shown, in order.
    QStringList messages;
    // 0 means the data was refused before the library was reached; the session number must then
    // still be empty.
    int calls;
    // Left empty when the case does not check a piece.
    QByteArray sentPiece;       // a piece of the document the library received
    // Null when the case does not compare the whole document.
    const char* sentFixture;    // the whole document the library received
};
// GoogleTest finds this overload by argument type and prints the case's name in failures, where it
// would otherwise dump the struct's bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Adds the table row to the fixture. SetUp runs again for each row, so call counts and the last
// session start fresh.
class EndToEndRuns : public EndToEnd, public ::testing::WithParamInterface<RunCase> {};

TEST_P(EndToEndRuns, ChecksTheDataAndSendsTheDocument)
{
    const RunCase& c = GetParam();
    // Replaces the device's own verdict for the next call, so a row can examine the document sent
    // without depending on whether the device would accept it.
    if (c.forceRefusal)
        program.device().forceNext("TesteFimAFim", kRefusedAnswer);
    answerCode(program);
    const QString file = program.path(QStringLiteral("assinatura.txt"));
    // Capturing by reference works because the callback runs during the click below, while the row
    // and the path are still in scope.
    answerTestData(program, [&](EndToEndDataDialog& f) {
        if (c.fill)
            c.fill(f);
        if (c.signatureFile) {
            // Switching to file mode empties the signature that fill typed, and "..." then puts
            // the file's path there.
            f.signature->modeButtons->button(1)->click();
            f.signature->browseButton->click();
        }
    });
    // Queued after the dialog's callback but still before the click that opens the dialog, so the
    // file and the chooser's answer are ready when "..." is pressed. In the joined-lines row the
    // CR LF, LF and lone CR breaks all vanish: PRIMEIRA, SEGUNDA, TERCEIRA and QUARTA arrive as
    // one word with no separator.
    if (c.signatureFile) {
        program.addFile(QStringLiteral("assinatura.txt"), c.signatureFile);
        program.ui.answerFile(file);
    }
    for (const QString& m : c.messages)
        program.ui.expectMessage(m);

    (c.production ? page().productionTestButton : page().activationTestButton)->click();

    // The title is expected even when the data is refused, because it is set once the activation
    // code has been accepted, before the data is checked.
    EXPECT_EQ(page().caption(), c.production ? kProductionTestTitle : kActivationTestTitle);
    EXPECT_EQ(program.ui.messages(), c.messages);
    EXPECT_EQ(calls(), c.calls);
    if (c.calls) {
        // The number on the page, the one kept in lastCall and the one the library received must
        // agree; the last is compared as an integer because the kept one is text.
        EXPECT_EQ(page().sessionNumberEdit->text(), w->lastCall.sessionNumber);
        EXPECT_EQ(program.device().arg("TesteFimAFim", 0).toInt(), w->lastCall.sessionNumber.toInt());
        EXPECT_EQ(program.device().arg("TesteFimAFim", 1), kActivationCode.toLatin1());
    } else {
        EXPECT_TRUE(w->lastCall.sessionNumber.isEmpty());
    }
    if (!c.sentPiece.isEmpty()) {
        EXPECT_TRUE(sent().contains(c.sentPiece)) << sent().toStdString();
    }
    if (c.sentFixture) {
        EXPECT_EQ(sent(), fixtureBytes(c.sentFixture));
    }
    // Enabled only when the library was called and the device judged for itself. In this table
    // that is the single row activation_sends_the_activation_document.
    EXPECT_EQ(page().openInBrowserButton->isEnabled(), c.calls == 1 && !c.forceRefusal);
}

// Rows refused by the program's own checks expect one message and 0 calls; rows that reach the
// library expect 1 call. For the wrong check digit, 112223330001 gives 8 and then 1 as its check
// digits, so 11222333000181 is valid and the same number ending in 80 is refused.
const RunCase kRuns[] = {
    {"activation_refuses_11111111111111", false,
     [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(QStringLiteral("11111111111111")); }, nullptr, false,
     {QStringLiteral("CNPJ do Contribuinte inválido.")}, 0, {}, nullptr},
    {"activation_refuses_a_wrong_check_digit", false,
     [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(QStringLiteral("11222333000180")); }, nullptr, false,
     {QStringLiteral("CNPJ do Contribuinte inválido.")}, 0, {}, nullptr},
    {"activation_refuses_an_empty_cnpj", false, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->clear(); }, nullptr, false,
     {QStringLiteral("CNPJ do Contribuinte inválido.")}, 0, {}, nullptr},
    {"activation_sends_the_activation_document", false,
     [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); }, nullptr, false,
     {QStringLiteral("09000: Emitido com sucesso")}, 1, {}, "venda-teste-ativacao.xml"},
    {"production_accepts_11111111111111", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         // This number fails the CNPJ check: twelve ones give a weighted sum of 58, 58 mod 11 is
         // 3, and 11 - 3 is 8, not 1. The activation test refuses it, but the production test must
         // let it through to the library.
         f.taxpayerCnpjEdit->setValue(QStringLiteral("11111111111111"));
     },
     nullptr, true, {QStringLiteral("09099: Erro desconhecido")}, 1,
     "<emit><CNPJ>11111111111111</CNPJ><IE>149626224113</IE>", nullptr},
    {"production_sends_the_production_document", true, [](EndToEndDataDialog& f) { fillProduction(f); }, nullptr, true,
     {QStringLiteral("09099: Erro desconhecido")}, 1, {}, "venda-teste-producao.xml"},
    {"production_missing_taxpayer_cnpj", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         // With the other fields valid, the message has to name this one; the next rows do the
         // same for the IE and the software house.
         f.taxpayerCnpjEdit->clear();
     },
     nullptr, false, {QStringLiteral("CNPJ do Contribuinte inválido.")}, 0, {}, nullptr},
    {"production_missing_ie", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         f.taxpayerIeEdit->clear();
     },
     nullptr, false, {QStringLiteral("IE do Contribuinte inválido.")}, 0, {}, nullptr},
    {"production_missing_software_house", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         f.softwareHouseCnpjEdit->clear();
     },
     nullptr, false, {QStringLiteral("CNPJ da Software House inválido.")}, 0, {}, nullptr},
    {"production_blank_signature", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         // Blanks alone count as no signature, in line with the trimming seen in the code page row
         // below.
         f.signature->edit->setText(QStringLiteral("   "));
     },
     nullptr, false, {QStringLiteral("Assinatura não pode estar em branco.")}, 0, {}, nullptr},
    {"production_file_mode_sends_the_lines_joined", true, [](EndToEndDataDialog& f) { fillProduction(f); },
     "PRIMEIRA\r\nSEGUNDA\nTERCEIRA\rQUARTA\r\n", true, {QStringLiteral("09099: Erro desconhecido")}, 1,
     "<signAC>PRIMEIRASEGUNDATERCEIRAQUARTA</signAC>", nullptr},
    {"production_file_mode_missing_file", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         // The mode goes first, because switching it empties the edit and would wipe the path. The
         // path is typed instead of chosen, so the missing file is only noticed after "Ok".
         f.signature->modeButtons->button(1)->click();
         f.signature->edit->setText(QStringLiteral("/nao/existe/assinatura.txt"));
     },
     nullptr, false, {QStringLiteral("Arquivo especificado não foi encontrado!")}, 0, {}, nullptr},
    // Non-ASCII text travels in the 8-bit code page: "ç" as E7, "ã" as E3.
    {"production_text_in_the_8_bit_code_page", true,
     [](EndToEndDataDialog& f) {
         fillProduction(f);
         // The blanks at both ends are gone from the expected document, while the one between the
         // words stays.
         f.signature->edit->setText(QStringLiteral("  Assinatura çã  "));
     },
     nullptr, true, {QStringLiteral("09099: Erro desconhecido")}, 1, "<signAC>Assinatura \xE7\xE3</signAC>", nullptr},
};

// Names each test after its row. GoogleTest needs these names to be unique and made of letters,
// digits and underscores, so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, EndToEndRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- before the dialog --------------------------------------------------------------------

TEST_F(EndToEnd, ShortCodeStopsBeforeTheTitleAndTheDialog)
{
    // Nine characters are typed, but only seven remain without the blanks, and the code is
    // expected to be refused as too short. The empty caption afterwards shows that the title is
    // set only after the code check.
    answerCode(program, QStringLiteral(" 1234567 "));
    program.ui.expectMessage(kShortCode);
    page().productionTestButton->click();
    EXPECT_EQ(page().caption(), QString());
    EXPECT_EQ(calls(), 0);
}

TEST_F(EndToEnd, PromptClosedStopsSilently)
{
    // The empty callback enters no code and presses no button. No message is queued, since none
    // may appear.
    program.ui.answerDialog(QStringLiteral("TFValida"), {});
    page().activationTestButton->click();
    EXPECT_EQ(page().caption(), QString());
    EXPECT_TRUE(program.ui.messages().isEmpty());
    EXPECT_EQ(calls(), 0);
}

TEST_F(EndToEnd, DialogClosedAfterTheCodeWasAccepted)
{
    // A passed test comes first so that there is a memo, a session number and a call count to
    // compare with.
    passActivationTest();
    const QString session = w->lastCall.sessionNumber;
    answerCode(program);
    answerTestData(program, {}, false);
    page().productionTestButton->click();
    EXPECT_EQ(page().caption(), kProductionTestTitle);
    // The passed test had filled the memo, so the second click emptied it even though its dialog
    // was closed. The title has changed too, because the code was accepted.
    EXPECT_TRUE(memoLines(*w).isEmpty());
    EXPECT_EQ(w->lastCall.sessionNumber, session); // no new session
    // The one call is that of the passed test.
    EXPECT_EQ(calls(), 1);
}

// ---- after the device answered ------------------------------------------------------------

// The access key's check digit: weights 2 to 9 from the right, modulo 11 (0 for 10 and 11).
int accessKeyCheckDigit(const QString& first43)
{
    // For the digits 431 the sum from the right is 1*2 + 3*3 + 4*4 = 27; 27 mod 11 is 5, so the
    // check digit is 11 - 5 = 6.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = first43.size() - 1; i >= 0; --i) {
        sum += first43.at(i).digitValue() * weight;
        // After 9 the weight starts again at 2, so the ninth digit from the right has the same
        // weight as the first.
        weight = weight == 9 ? 2 : weight + 1;
    }
    // Ranges from 1 to 11. Remainders 1 and 0 give 10 and 11, which don't fit in one digit and
    // become 0.
    const int rest = 11 - sum % 11;
    return rest >= 10 ? 0 : rest;
}

TEST_F(EndToEnd, ActivationTestOnTheDeviceShowsAndSavesTheCfe)
{
    passActivationTest();
    EXPECT_EQ(page().caption(), kActivationTestTitle);

    const QByteArray saved = program.fileBytes(QStringLiteral("CFe.xml"));
    ASSERT_TRUE(saved.endsWith("</CFe>\r\n"));
    QXmlStreamReader reader(saved);
    QString key;
    // Reads to the end instead of stopping at infCFe, so that hasError() below speaks for the
    // whole file.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("infCFe"))
            key = reader.attributes().value(QLatin1String("Id")).toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // The prefix "CFe" plus 44 digits.
    ASSERT_EQ(key.size(), 47) << key.toStdString();
    EXPECT_TRUE(key.startsWith(QStringLiteral("CFe")));
    // Without the prefix, digits 0 to 42 are covered by the check digit at index 43. The
    // taxpayer's CNPJ takes the 14 digits from index 6, so the key also shows that the typed
    // number reached the device.
    const QString digits = key.mid(3);
    EXPECT_EQ(digits.at(43).digitValue(), accessKeyCheckDigit(digits.left(43))) << key.toStdString();
    EXPECT_TRUE(digits.mid(6, 14) == kTaxpayerCnpj) << key.toStdString();

    const QStringList memo = memoLines(*w);
    // Stops here if the memo is too short, because the at() calls below need valid indexes.
    ASSERT_GE(memo.size(), 4);
    EXPECT_EQ(memo.first(), kRulerLine);
    EXPECT_EQ(memo.last(), kRulerLine);
    EXPECT_EQ(memo.at(1), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(memo.at(2), QStringLiteral("<CFe>"));
    // The memo shows the document indented by two spaces a level; the product name further down,
    // four levels deep, has eight.
    EXPECT_TRUE(memo.at(3).startsWith(QStringLiteral("  <infCFe "))) << memo.at(3).toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("        <xProd>MiniPc Vorla</xProd>")));
    EXPECT_EQ(memo.at(memo.size() - 2), QStringLiteral("</CFe>"));
    EXPECT_EQ(kRulerLine.size(), 54);

    // "Abrir no Navegador" hands the saved file to the system.
    page().openInBrowserButton->click();
    // Exactly one entry: the click opened the saved file and nothing else was opened before it.
    EXPECT_EQ(urlsOpened(), QStringList{program.path(QStringLiteral("CFe.xml"))});
}

TEST_F(EndToEnd, FailedTestAfterAPassedOneDeletesTheFile)
{
    // Leaves a CFe.xml and an enabled browser button behind, so the failed run has something to
    // remove.
    passActivationTest();
    ASSERT_TRUE(cfeExists());
    // The fourth and fifth fields carry the tax authority's code and text. Because they are filled
    // in, a second box follows the message, and it needs its own queued answer.
    program.device().forceNext("TesteFimAFim", "654321|09099|Erro desconhecido|1234|Mensagem da SEFAZ");
    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
    program.ui.expectMessage(QStringLiteral("09099: Erro desconhecido"));
    QString sefaz;
    program.ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) { sefaz = w->sefazMessageDialog->messageMemo->toPlainText(); });
    page().activationTestButton->click();

    EXPECT_EQ(sefaz, QStringLiteral("Código: 1234\n\nMensagem da SEFAZ"));
    EXPECT_FALSE(cfeExists());
    EXPECT_TRUE(memoLines(*w).isEmpty());
    // The button is still enabled from the passed test, but with the memo empty and the file
    // deleted a click opens nothing.
    EXPECT_TRUE(page().openInBrowserButton->isEnabled());
    page().openInBrowserButton->click();
    EXPECT_TRUE(urlsOpened().isEmpty());
}

TEST_F(EndToEnd, BrowserButtonNeedsALineInTheMemo)
{
    passActivationTest();
    // The click on the test button empties the memo before the prompt is answered. With the file
    // still there and the button enabled, only the empty memo can keep the browser from opening.
    program.ui.answerDialog(QStringLiteral("TFValida"), {}); // the memo is cleared, the file stays
    page().activationTestButton->click();
    ASSERT_TRUE(cfeExists());
    ASSERT_TRUE(page().openInBrowserButton->isEnabled());
    page().openInBrowserButton->click();
    EXPECT_TRUE(urlsOpened().isEmpty());

    // Opening the page from the side bar empties title and memo and disables the button.
    w->testsPageButton->click();
    // The caption was already empty after the closed prompt, so the disabled button is the change
    // to see here.
    EXPECT_EQ(page().caption(), QString());
    EXPECT_FALSE(page().openInBrowserButton->isEnabled());
}

// The tax authority's box comes after the message and before the CF-e is shown. CFe.xml is in
// the encoding the CF-e declares: accents and a character no 8-bit code page holds are kept,
// and the file reads as XML.
TEST_F(EndToEnd, PassedTestWithAccentsShowsThemAndSavesThemInUtf8)
{
    // "Łódź": Ł and ź are outside Windows-1252; "€" is in it.
    const QByteArray cfe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFe><infCFe><emit><xNome>Padaria S\xC3\xA3o "
                           "Jo\xC3\xA3o \xC5\x81\xC3\xB3" "d\xC5\xBA</xNome></emit>\r\n"
                           "<obs>Caf\xC3\xA9 &amp; p\xC3\xA3o \xE2\x82\xAC</obs></infCFe></CFe>";
    // The CF-e travels as base64 in the sixth field, after the tax authority's code and text. Its
    // literal above is split before "d" because a hex escape swallows every hex digit that
    // follows: "\xB3d" would be read as one escape.
    program.device().forceNext("TesteFimAFim",
                               "654321|09000|Emitido com sucesso|1|Autorizado|" + base64Of(cfe) + "|20250101|000000|CFe1");
    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
    program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    // Starts out non-empty, so the later isEmpty() check passes only if the box really opened and
    // the memo was empty at that moment.
    QStringList memoDuringBox{QStringLiteral("not shown")};
    program.ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) { memoDuringBox = memoLines(*w); });
    page().activationTestButton->click();

    const QString emitterName = QStringLiteral("Padaria São João Łódź");
    const QString obs = QStringLiteral("Café & pão €");
    EXPECT_TRUE(memoDuringBox.isEmpty());
    // Elements that hold only text stay on one line, and "&amp;" stays escaped, because the memo
    // shows the document's source and not its decoded text.
    EXPECT_EQ(memoLines(*w), (QStringList{kRulerLine, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<CFe>", "  <infCFe>",
                                          "    <emit>", "      <xNome>" + emitterName + "</xNome>", "    </emit>",
                                          "    <obs>Café &amp; pão €</obs>", "  </infCFe>", "</CFe>", kRulerLine}));
    // The lines as the device sent them, each ending in CR LF.
    const QByteArray saved = program.fileBytes(QStringLiteral("CFe.xml"));
    // The copy is needed because replace() changes the array in place. CR LF is first reduced to
    // LF and then every LF is widened, so a line that already ended in CR LF doesn't end up with
    // two CRs.
    EXPECT_EQ(saved, QByteArray(cfe).replace("\r\n", "\n").replace("\n", "\r\n") + "\r\n");
    QXmlStreamReader reader(saved);
    QStringList texts;
    while (!reader.atEnd()) {
        // readElementText() moves the reader on to the element's end tag, so the loop carries on
        // from there.
        if (reader.readNext() == QXmlStreamReader::StartElement
            && (reader.name() == QLatin1String("xNome") || reader.name() == QLatin1String("obs")))
            texts << reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Parsed from the file, the texts come back decoded, with a plain "&"; this proves that the
    // bytes match the declared UTF-8.
    EXPECT_EQ(texts, (QStringList{emitterName, obs}));
    EXPECT_TRUE(page().openInBrowserButton->isEnabled());
}

// A CF-e that is not well-formed is still shown as it came, saved, and can be opened.
TEST_F(EndToEnd, PassedTestWithAMalformedCfeShowsItsLines)
{
    const QByteArray cfe = "<CFe><infCFe>\r\nsem fim\n\n<a>";
    // The tax authority's code and text are empty here, so no second box is expected and none is
    // queued.
    program.device().forceNext("TesteFimAFim", "654321|09000|Emitido com sucesso|||" + base64Of(cfe) + "|x");
    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
    program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    page().activationTestButton->click();

    // Nothing is indented, and the blank line is kept as a line of its own. In the file, CR LF and
    // lone LF both come out as CR LF, and the last line gets one too.
    EXPECT_EQ(memoLines(*w), (QStringList{kRulerLine, "<CFe><infCFe>", "sem fim", "", "<a>", kRulerLine}));
    EXPECT_EQ(program.fileBytes(QStringLiteral("CFe.xml")), QByteArray("<CFe><infCFe>\r\nsem fim\r\n\r\n<a>\r\n"));
    EXPECT_TRUE(page().openInBrowserButton->isEnabled());
}

// A passed answer without its CF-e field: the message, nothing shown, nothing saved.
TEST_F(EndToEnd, PassedAnswerWithoutTheCfeFieldEndsQuietly)
{
    // Splitting this answer at "|" gives five fields, the last two empty, so there is no sixth
    // field to take a CF-e from.
    program.device().forceNext("TesteFimAFim", "654321|09000|Emitido com sucesso||");
    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
    program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    page().activationTestButton->click();
    EXPECT_TRUE(memoLines(*w).isEmpty());
    EXPECT_FALSE(cfeExists());
    // The code is the one for a passed test, yet the button stays disabled: what enables it is a
    // CF-e to show, not the code alone.
    EXPECT_FALSE(page().openInBrowserButton->isEnabled());
    EXPECT_FALSE(w->lastCall.answerFields.has_value());
}

// The test CF-e a real device returned (no XML declaration, one long line).
TEST_F(EndToEnd, RecordedDeviceAnswerIsShownAndSaved)
{
    // trimmed() drops white space around the recording, such as a final line break, which would
    // otherwise become part of the answer.
    const QByteArray answer = recordedBytes("testefimafim/respostas-de-sucesso.txt").trimmed();
    const QByteArray expected = recordedBytes("testefimafim/cfe-teste-assinado.xml");
    ASSERT_FALSE(answer.isEmpty());
    program.device().forceNext("TesteFimAFim", answer);
    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
    program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    page().activationTestButton->click();

    // The file holds the device's bytes unchanged plus one CR LF. The indentation exists only in
    // the memo.
    EXPECT_EQ(program.fileBytes(QStringLiteral("CFe.xml")), expected + "\r\n");
    const QStringList memo = memoLines(*w);
    ASSERT_GE(memo.size(), 5);
    // The recording has no XML declaration and none is added, so the root element directly follows
    // the ruler line.
    EXPECT_EQ(memo.at(1), QStringLiteral("<CFe>"));
    EXPECT_TRUE(memo.at(2).startsWith(QStringLiteral("  <infCFe versaoDadosEnt=\"0.06\" versao=\"0.06\"")));
    EXPECT_EQ(memo.at(3), QStringLiteral("    <ide>"));
    EXPECT_EQ(memo.at(4), QStringLiteral("      <cUF>35</cUF>"));
    EXPECT_EQ(memo.at(memo.size() - 2), QStringLiteral("</CFe>"));
    EXPECT_EQ(memo.last(), kRulerLine);
}

} // namespace
