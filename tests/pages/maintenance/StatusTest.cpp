/*
 * Checks the page that asks for the activation code, queries the device for its status and lists
 * the answer in a memo. A table of cases forces raw answers and compares the memo's lines, the
 * boxes shown and the calls that reached the device. Single tests then cover reopening the page,
 * the simulated device's own answer and the Enter key. The tests script the prompt before they
 * press the page's button, because that click opens the prompt and runs the request before it
 * returns.
 */
#include "tests/pages/maintenance/PromptScript.h"
#include "tests/harness/StatusAnswers.h"
#include "pages/maintenance/StatusPage.h"
#include "pages/endtoend/TestsPage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// A success answer with fields 5 to 27 (the recorded ones by default) and any extra fields.
QByteArray success(const QList<QByteArray>& fields = recordedStatusFields())
{
    return statusAnswerOf(fields);
}

// A success answer with one recorded field changed. `field` is the position in the whole answer, 5
// to 27, not an index into the recorded list: 27 changes ESTADO_OPERACAO.
QByteArray successWith(int field, const QByteArray& value)
{
    return success(withStatusFields(recordedStatusFields(), {{field, value}}));
}

// The memo's lines for recordedStatusFields(): a blank line, then the listing with `stateLine`
// for its last line (none when empty).
QStringList listing(const QString& stateLine = QStringLiteral(" ESTADO_OPERACAO .. BLOQUEIO AUTONOMO"))
{
    // The blank line takes index 0, so field n is found at index n - 4: field 5 at 1, field 17 at
    // 13, field 27 at 23.
    QStringList lines = QStringList{QStringLiteral(" ")} + recordedStatusListing();
    lines.removeLast();
    if (!stateLine.isEmpty())
        lines << stateLine;
    return lines;
}

// Works on its own copy of the lines. `index` counts the leading blank line and must exist
// already.
QStringList replaced(QStringList lines, int index, const QString& line)
{
    lines[index] = line;
    return lines;
}

struct StatusCase {
    std::string name;
    const char* code;    // typed in the prompt; nullptr: the prompt is closed by its close box
    QByteArray answer;   // forced answer of the device
    // An empty memo is written {QString()}, not {}, because splitting an empty text gives one
    // empty line.
    QStringList memo;    // the memo's lines afterwards
    QStringList messages;
    bool called;
};

// The values are cut by position and the separators stay. "2015091" gives year 2015, month 09 and
// day 1, hence "1/09/2015 - ::", and an empty field 23 gives "// - ::". An answer of exactly five
// fields leaves just the blank line. The code is measured after trimming, so "  1234567  " counts
// as seven characters and is refused without a call.
std::vector<StatusCase> statusCases()
{
    return {
        {"prompt_closed", nullptr, success(), {QString()}, {}, false},
        {"seven_characters_between_blanks", "  1234567  ", success(), {QString()}, {kShortCode}, false},
        {"complete_listing", "12345678", success(), listing(), {}, true},
        {"exactly_five_fields", "12345678", "061407|10000|Resposta com sucesso||", {QStringLiteral(" ")}, {}, true},
        {"empty_dh_cfe", "12345678", successWith(23, ""),
         replaced(listing(), 19, QStringLiteral(" DH_CFe ........... // - ::")), {}, true},
        {"date_time_shorter_than_its_pieces", "12345678", successWith(17, "2015091"),
         replaced(listing(), 13, QStringLiteral(" DH_ATUAL ......... 1/09/2015 - ::")), {}, true},
        {"estado_0", "12345678", successWith(27, "0"), listing(QStringLiteral(" ESTADO_OPERACAO .. DESBLOQUEADO")), {},
         true},
        {"estado_4", "12345678", successWith(27, "4"),
         listing(QStringLiteral(" ESTADO_OPERACAO .. BLOQUEIO PARA DESATIVACAO")), {}, true},
        {"estado_7_unknown", "12345678", successWith(27, "7"),
         listing(QStringLiteral(" ESTADO_OPERACAO .. 7 (desconhecido)")), {}, true},
        {"estado_not_a_number_ends_the_listing", "12345678", successWith(27, "X"), listing(QString()), {}, true},
        {"extra_fields_listed_by_index", "12345678",
         success(recordedStatusFields() << "EXTRA" << "Situação"),
         listing() << QStringLiteral(" CAMPO_28 ......... EXTRA") << QStringLiteral(" CAMPO_29 ......... Situação"), {},
         true},
        {"error_with_accents", "12345678", "123456|10001|Código de ativação inválido||", {QString()},
         {QStringLiteral("10001: Código de ativação inválido")}, true},
        {"error_without_message_is_silent", "12345678", "123456|10099", {QString()}, {}, true},
    };
}

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class Status : public ::testing::TestWithParam<StatusCase> {};

TEST_P(Status, ListsTheAnswerOfTheDevice)
{
    const StatusCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // Forced even where the prompt is closed or the code is too short; the call count below then
    // shows that the answer was not fetched.
    program.device().forceNext("ConsultarStatusOperacional", c.answer);
    // A null code must not reach fromUtf8, which would turn it into an empty text typed and
    // validated, a different case from closing the prompt.
    if (c.code)
        confirmCode(program, QString::fromUtf8(c.code));
    else
        closePrompt(program);
    for (const QString& text : c.messages)
        program.ui.expectMessage(text);

    w.statusPageButton->click();

    EXPECT_EQ(w.pageStack->currentWidget(), w.statusPage);
    EXPECT_EQ(w.statusPage->statusMemo->toPlainText().split(QLatin1Char('\n')), c.memo);
    EXPECT_EQ(program.ui.messages(), c.messages);
    EXPECT_EQ(program.device().callCount("ConsultarStatusOperacional"), c.called ? 1 : 0);
    if (c.called) {
        // Argument 1 is the code and argument 0 the session number, which must be the one the
        // window keeps in lastCall.
        EXPECT_EQ(program.device().arg("ConsultarStatusOperacional", 1), QByteArray(c.code));
        EXPECT_EQ(program.device().arg("ConsultarStatusOperacional", 0), w.lastCall.sessionNumber.toLatin1());
        EXPECT_EQ(w.lastCall.sessionNumber.size(), 6);
    } else {
        // No session number was taken.
        EXPECT_TRUE(w.lastCall.sessionNumber.isEmpty());
        EXPECT_TRUE(w.testsPage->sessionNumberEdit->text().isEmpty());
    }
    // Holds for all cases, successes included: a status query leaves no split answer behind in
    // lastCall.
    EXPECT_FALSE(w.lastCall.answerFields.has_value());
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Status, ::testing::ValuesIn(statusCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// Spells some lines out as literals, where the table compares with lines built by the shared
// helpers.
TEST(StatusPage, WorkedExampleLines)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    program.device().forceNext("ConsultarStatusOperacional", success());
    confirmCode(program, kActivationCode);
    w.statusPageButton->click();

    const QStringList lines = w.statusPage->statusMemo->toPlainText().split(QLatin1Char('\n'));
    // One blank line and 23 fields. The assertion stops the test before an index below could run
    // past the end.
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[1], QStringLiteral(" NSERIE ........... 900004019"));
    EXPECT_EQ(lines[13], QStringLiteral(" DH_ATUAL ......... 12/09/2015 - 11:33:21"));
    EXPECT_EQ(lines[22], QStringLiteral(" CERT_VENCIMENTO .. 08/07/2020"));
    EXPECT_EQ(lines[23], QStringLiteral(" ESTADO_OPERACAO .. BLOQUEIO AUTONOMO"));
}

TEST(StatusPage, OpeningAgainClearsTheListingAndTheStatusLineBeforeThePrompt)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    program.device().forceNext("ConsultarStatusOperacional", success());
    confirmCode(program, kActivationCode);
    w.statusPageButton->click();
    ASSERT_EQ(w.statusPage->statusMemo->toPlainText().split(QLatin1Char('\n')).size(), 24);
    ASSERT_FALSE(w.statusLineLabel->text().isEmpty());

    // Texts that differ from the expected empty ones, so the checks fail if the prompt is not
    // opened the second time.
    QString memoDuringPrompt = QStringLiteral("not asked");
    QString statusDuringPrompt = QStringLiteral("not asked");
    QString codeDuringPrompt = QStringLiteral("not asked");
    // Runs inside the second click, while the prompt is open, which is the moment to see what the
    // page has already cleared.
    program.ui.answerDialog(QStringLiteral("TFValida"), [&](QDialog& d) {
        memoDuringPrompt = w.statusPage->statusMemo->toPlainText();
        statusDuringPrompt = w.statusLineLabel->text();
        // No confirmed code reads as empty here, so a code left from the first prompt would show
        // up.
        codeDuringPrompt = w.codePromptDialog->confirmedCode().value_or(QString());
        d.close();
    });
    w.networkPageButton->click();
    w.statusPageButton->click();

    EXPECT_EQ(memoDuringPrompt, QString());
    EXPECT_EQ(statusDuringPrompt, QString());
    EXPECT_EQ(codeDuringPrompt, QString());
    EXPECT_EQ(w.pageStack->currentWidget(), w.statusPage);
    EXPECT_EQ(w.statusPage->statusMemo->toPlainText(), QString());
    // The one call belongs to the first opening; closing the prompt sends nothing.
    EXPECT_EQ(program.device().callCount("ConsultarStatusOperacional"), 1);
}

// No answer is forced here. The serial number and the state differ from the recorded ones,
// 900004019 and BLOQUEIO AUTONOMO, so the lines must come from the simulated device.
TEST(StatusPage, TheSimulatedDeviceItselfAnswersWithTheFullListing)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    confirmCode(program, kActivationCode);
    w.statusPageButton->click();

    const QStringList lines = w.statusPage->statusMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[1], QStringLiteral(" NSERIE ........... 900000001"));
    EXPECT_EQ(lines[23], QStringLiteral(" ESTADO_OPERACAO .. DESBLOQUEADO"));
}

// Enter on the page does not run the hidden request again with the code of the last prompt.
TEST(StatusPage, EnterDoesNotRunTheHiddenRequest)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    program.device().forceNext("ConsultarStatusOperacional", success());
    confirmCode(program, kActivationCode);
    w.statusPageButton->click();
    ASSERT_EQ(program.device().callCount("ConsultarStatusOperacional"), 1);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent hands the key straight to the page and returns once it is handled, so the count
    // can be read at once.
    QApplication::sendEvent(w.statusPage, &enter);

    EXPECT_EQ(program.device().callCount("ConsultarStatusOperacional"), 1);
    EXPECT_EQ(w.statusPage->statusMemo->toPlainText().split(QLatin1Char('\n')).size(), 24);
}

} // namespace
