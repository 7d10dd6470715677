/*
 * Checks the two session queries of the tests page, by session number and for the last fiscal
 * session. A test queues the reply to the code prompt, clicks the query button and compares the
 * memo, the page title, CFe.xml and the arguments the device received. The fixture first puts
 * known bytes in CFe.xml, so an untouched file can be told from a rewritten one. A stored answer
 * is listed in the memo and saved if it has enough fields, while an answer about the query itself
 * ends as a message box.
 */
#include "tests/pages/endtoend/EndToEndSupport.h"
#include "pages/endtoend/TestsPage.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/Controls.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kSessionTitle = QStringLiteral("CONSULTAR NÚMERO DE SESSÃO");
const QString kFiscalSessionTitle = QStringLiteral("CONSULTAR ÚLTIMA SESSÃO FISCAL");
const QByteArray kPreviousCfe = "CFe.xml anterior\r\n";
// Must stand above kCfe, kCfeCrLf and kCfeMemo: they are built from it at start-up, and constants
// in one source file are initialised from top to bottom.
const QByteArray kAccessKey = "CFe35150711222333000181599000040190000215133404";

// A small CF-e with LF line ends and UTF-8 accents, as a device stores it.
const QByteArray kCfe = "<?xml version=\"1.0\"?>\n<CFe>\n  <infCFe Id=\"" + kAccessKey
                        + "\">\n    <xNome>Padaria S\xC3\xA3o Jo\xC3\xA3o</xNome>\n  </infCFe>\n</CFe>\n";
// What CFe.xml must hold once kCfe is saved: the same text with LF turned into CR LF and the UTF-8
// bytes unchanged.
const QByteArray kCfeCrLf = "<?xml version=\"1.0\"?>\r\n<CFe>\r\n  <infCFe Id=\"" + kAccessKey
                            + "\">\r\n    <xNome>Padaria S\xC3\xA3o Jo\xC3\xA3o</xNome>\r\n  </infCFe>\r\n</CFe>\r\n";
const QStringList kCfeMemo{QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<CFe>"),
                           QStringLiteral("  <infCFe Id=\"") + QString::fromLatin1(kAccessKey) + QStringLiteral("\">"),
                           QStringLiteral("    <xNome>Padaria São João</xNome>"), QStringLiteral("  </infCFe>"),
                           QStringLiteral("</CFe>")};

// Fields 0 to 5 of a sale answer, with 4 and 5 empty, so whatever is appended starts field 6. The
// literal is split before "do" because d is a hex digit and would be read as part of the escape in
// front of it.
const QByteArray kSaleAnswerHead = "123456|06000|0000|Emitido com sucesso + conte\xC3\xBA" "do notas|||";

class SessionQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = &startWithDevice(program);
        w->testsPageButton->click();
        program.addFile(QStringLiteral("CFe.xml"), kPreviousCfe);
        // Comes last so that checks on shown messages cover the test's own steps and not the
        // start-up.
        program.ui.clearShown();
    }
    TestsPage& page() { return *w->testsPage; }
    QByteArray cfeFile() { return program.fileBytes(QStringLiteral("CFe.xml")); }
    bool cfeExists() { return QFile::exists(program.path(QStringLiteral("CFe.xml"))); }

    TestProgram program;
    MainWindow* w = nullptr;
};

// ---- stored answers, as one table ---------------------------------------------------------

struct StoredCase {
    const char* name;
    QByteArray answer;
    QStringList memoAfterAnswer; // the memo after the rule and the raw answer
    // When false, CFe.xml must still hold kPreviousCfe and the file member is not looked at. When
    // true with an empty file member, CFe.xml must end up empty.
    bool written;
    QByteArray file;
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredAnswers : public SessionQuery, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredAnswers, AreListedAndSaved)
{
    const StoredCase& c = GetParam();
    // The forced answer brings its own field 0, such as 123456, instead of the number of the call
    // being made. That difference marks it as a stored answer.
    program.device().forceNext("ConsultarNumeroSessao", c.answer);
    page().sessionNumberEdit->setText(QStringLiteral("000123"));
    answerCode(program);
    page().querySessionButton->click();

    EXPECT_EQ(page().caption(), kSessionTitle);
    EXPECT_TRUE(program.ui.messages().isEmpty());
    EXPECT_EQ(program.device().callCount("ConsultarNumeroSessao"), 1);
    EXPECT_EQ(program.device().arg("ConsultarNumeroSessao", 1), kActivationCode.toLatin1());
    // The typed 000123 reaches the device as 123, without its leading zeros. Arguments 0 and 1 are
    // the call's own session number and the activation code.
    EXPECT_EQ(program.device().arg("ConsultarNumeroSessao", 2), QByteArray("123"));
    // The field now shows the query's own number instead of the one typed. The next check compares
    // integers, so zero padding makes no difference there.
    EXPECT_EQ(page().sessionNumberEdit->text(), w->lastCall.sessionNumber);
    EXPECT_EQ(program.device().arg("ConsultarNumeroSessao", 0).toInt(), w->lastCall.sessionNumber.toInt());
    EXPECT_EQ(memoLines(*w), QStringList({kRulerLine, QString::fromUtf8(c.answer)}) + c.memoAfterAnswer);
    EXPECT_EQ(cfeFile(), c.written ? c.file : kPreviousCfe);
    EXPECT_FALSE(page().openInBrowserButton->isEnabled());
    EXPECT_FALSE(w->lastCall.answerFields.has_value());
}

QStringList saleMemo(const QStringList& cfe)
{
    return QStringList{kRulerLine, QStringLiteral("Sessão: 123456"), QStringLiteral("Chave: ") + QString::fromLatin1(kAccessKey),
                       kRulerLine}
           + cfe + QStringList{kRulerLine};
}

// Fields are split at the bar, which Base64 does not use. Twelve fields leave 5 and 6 between the
// first five and the last five; 5 is empty, so that is the CF-e. Ten or nine fields leave nothing
// there: session and key are listed and the file is emptied. Eight fields end before field 8, the
// key, so the file stays as it was. Under other codes a field becomes a line, and the two empty
// ones ending 123005 give two blank lines.
const StoredCase kStored[] = {
    {"sale_of_twelve_fields_with_an_empty_field_5",
     kSaleAnswerHead + kCfe.toBase64() + "|20150718154423|" + kAccessKey + "|10.00||QRCODE", saleMemo(kCfeMemo), true, kCfeCrLf},
    // Field 11 empty: the CF-e still lies between the first five fields and the last five.
    {"sale_ending_with_an_empty_field", kSaleAnswerHead + kCfe.toBase64() + "|20150718154423|" + kAccessKey + "|10.00||",
     saleMemo(kCfeMemo), true, kCfeCrLf},
    {"sale_of_ten_fields", kSaleAnswerHead + kCfe.toBase64() + "|20150718154423|" + kAccessKey + "|10.00", saleMemo({}), true, ""},
    {"sale_of_nine_fields", kSaleAnswerHead + kCfe.toBase64() + "|20150718154423|" + kAccessKey, saleMemo({}), true, ""},
    {"sale_of_eight_fields_has_no_key", kSaleAnswerHead + kCfe.toBase64() + "|20150718154423", {}, false, {}},
    {"other_code_saves_the_fields_one_per_line", "123004|08000|SAT em Opera\xC3\xA7\xC3\xA3o|999|Mensagem da SEFAZ", {},
     true, "123004\r\n08000\r\nSAT em Opera\xC3\xA7\xC3\xA3o\r\n999\r\nMensagem da SEFAZ\r\n"},
    {"other_code_with_empty_fields", "123005|11003|Sess\xC3\xA3o n\xC3\xA3o existe||", {}, true,
     "123005\r\n11003\r\nSess\xC3\xA3o n\xC3\xA3o existe\r\n\r\n\r\n"},
    {"no_separator_at_all", "Resposta sem nenhum separador", {}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, StoredAnswers, ::testing::ValuesIn(kStored),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- around the call ----------------------------------------------------------------------

// The device answering about the query itself (field 0 is the query's own session): one box,
// nothing listed, CFe.xml untouched. Here a device that is not activated yet.
TEST_F(SessionQuery, AnswerAboutTheQueryItselfIsOnlyAMessage)
{
    page().sessionNumberEdit->setText(QStringLiteral("42"));
    answerCode(program);
    program.ui.expectMessage(QStringLiteral("11002: SAT ainda não ativado"));
    page().querySessionButton->click();
    EXPECT_EQ(page().caption(), kSessionTitle);
    EXPECT_EQ(program.device().arg("ConsultarNumeroSessao", 2), QByteArray("42"));
    EXPECT_TRUE(memoLines(*w).isEmpty());
    EXPECT_EQ(cfeFile(), kPreviousCfe);

    answerCode(program);
    program.ui.expectMessage(QStringLiteral("19002: SAT ainda não ativado"));
    page().queryFiscalSessionButton->click();
    EXPECT_EQ(page().caption(), kFiscalSessionTitle);
    EXPECT_EQ(program.device().callCount("ConsultarUltimaSessaoFiscal"), 1);
    // Session number and code: unlike the query by number, this one has no third argument.
    EXPECT_EQ(program.device().argCount("ConsultarUltimaSessaoFiscal"), 2);
    EXPECT_EQ(program.device().arg("ConsultarUltimaSessaoFiscal", 1), kActivationCode.toLatin1());
    EXPECT_EQ(page().sessionNumberEdit->text(), w->lastCall.sessionNumber);
    EXPECT_TRUE(memoLines(*w).isEmpty());
    EXPECT_EQ(cfeFile(), kPreviousCfe);
}

TEST_F(SessionQuery, EmptySessionFieldIsRefusedBeforeTheCall)
{
    // Blanks count as empty. lastCall has no session number afterwards, which shows that the
    // refusal comes before a call is prepared.
    page().sessionNumberEdit->setText(QStringLiteral("  "));
    answerCode(program);
    program.ui.expectMessage(QStringLiteral("Número de sessão consultada inválida."));
    page().querySessionButton->click();
    EXPECT_EQ(page().caption(), kSessionTitle);
    EXPECT_EQ(program.device().callCount("ConsultarNumeroSessao"), 0);
    EXPECT_TRUE(w->lastCall.sessionNumber.isEmpty());
}

TEST_F(SessionQuery, ShortCodeIsRefusedAfterTheTitle)
{
    page().sessionNumberEdit->setText(QStringLiteral("123"));
    // Seven characters, one short of the minimum. The typed 123 stays in the field because no call
    // took place to replace it with its own number.
    answerCode(program, QStringLiteral("1234567"));
    program.ui.expectMessage(kShortCode);
    page().queryFiscalSessionButton->click();
    EXPECT_EQ(page().caption(), kFiscalSessionTitle);
    EXPECT_EQ(program.device().callCount("ConsultarUltimaSessaoFiscal"), 0);
    EXPECT_EQ(page().sessionNumberEdit->text(), QStringLiteral("123"));
}

TEST_F(SessionQuery, PromptClosedDoesNothingButClearTheMemo)
{
    page().resultMemo->setPlainText(QStringLiteral("antes"));
    // The empty reply closes the prompt. The memo is cleared even so, but the title stays empty,
    // as it is set after the code has been entered.
    program.ui.answerDialog(QStringLiteral("TFValida"), {});
    page().querySessionButton->click();
    EXPECT_TRUE(memoLines(*w).isEmpty());
    EXPECT_EQ(page().caption(), QString());
    EXPECT_EQ(program.device().callCount("ConsultarNumeroSessao"), 0);
}

// The last fiscal session a real device stored: a sale with the CF-e laid out on LF lines.
TEST_F(SessionQuery, RecordedFiscalSaleIsDecodedAndSaved)
{
    // The recording has one answer per line and the first is used. Its CF-e is in Base64, so the
    // line ends inside the CF-e do not disturb this split.
    const QByteArray answer = recordedBytes("consultarultimasessaofiscal/respostas-de-sucesso.txt").split('\n').first();
    ASSERT_TRUE(answer.startsWith("123456|06000|"));
    program.device().forceNext("ConsultarUltimaSessaoFiscal", answer);
    answerCode(program);
    page().queryFiscalSessionButton->click();

    QByteArray expected = QByteArray::fromBase64(answer.split('|').at(6));
    ASSERT_TRUE(expected.endsWith("</CFe>\n"));
    expected.replace("\n", "\r\n");
    EXPECT_EQ(cfeFile(), expected);
    const QStringList memo = memoLines(*w);
    // Guards the fixed indexes below, since at() must not be given an index outside the list.
    ASSERT_GE(memo.size(), 9);
    EXPECT_EQ(memo.mid(0, 7), (QStringList{kRulerLine, QString::fromUtf8(answer), kRulerLine, QStringLiteral("Sessão: 123456"),
                                          QStringLiteral("Chave: CFe35150711222333000181599000040190000215133404"),
                                          kRulerLine, QStringLiteral("<?xml version=\"1.0\"?>")}));
    EXPECT_EQ(memo.at(7), QStringLiteral("<CFe>"));
    EXPECT_EQ(memo.at(memo.size() - 2), QStringLiteral("</CFe>"));
    EXPECT_EQ(memo.last(), kRulerLine);
}

// On the simulated device itself: the answer of an earlier test is fetched by its number.
TEST_F(SessionQuery, EarlierTestFetchedFromTheDevice)
{
    activateDevice(program);
    answerCode(program);
    answerTestData(program, [](EndToEndDataDialog& f) { f.taxpayerCnpjEdit->setValue(kTaxpayerCnpj); });
    program.ui.expectMessage(QStringLiteral("09000: Emitido com sucesso"));
    page().activationTestButton->click();
    // Copied before the query, which overwrites lastCall with its own number and answer.
    const QString testSession = w->lastCall.sessionNumber;
    const QByteArray testAnswer = w->lastCall.answer;
    ASSERT_TRUE(testAnswer.startsWith(testSession.toLatin1() + "|09000|"));

    page().sessionNumberEdit->setText(testSession);
    answerCode(program);
    page().querySessionButton->click();
    EXPECT_NE(w->lastCall.sessionNumber, testSession);
    EXPECT_EQ(memoLines(*w), (QStringList{kRulerLine, QString::fromUtf8(testAnswer)}));
    EXPECT_EQ(cfeFile(), testAnswer.split('|').join("\r\n") + "\r\n");
    EXPECT_TRUE(page().openInBrowserButton->isEnabled()); // from the test; the query leaves it alone
}

} // namespace
