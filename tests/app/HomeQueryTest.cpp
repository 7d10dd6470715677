/*
 * Drives the home page's device query through a whole program with an emulated device, and checks
 * what the window makes of each answer. A test starts the program, forces the next ConsultarSAT
 * answer, scripts the boxes it expects and then clicks; boxes must be scripted before the click
 * because they open during it. The state label, button colour, status line and last call are
 * compared afterwards. Table rows cover constructed answers, and the last tests replay recorded
 * ones.
 */
#include "pages/endtoend/TestsPage.h"
#include "app/HomePage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/SefazMessageDialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// One answer and what it must produce. The message box and the tax authority box are independent,
// and a null for either means that box must not appear.
struct QueryCase {
    const char* name;
    const char* answer; // nullptr: the library answers with a null pointer
    bool operating;
    const char* message; // nullptr: no message box
    const char* sefaz;   // nullptr: no tax authority box
};
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class HomeQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(HomeQuery, ShowsTheDeviceStateFromTheAnswer)
{
    const QueryCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    if (c.answer)
        program.device().forceNext("ConsultarSAT", c.answer);
    else
        program.device().forceNullAnswer("ConsultarSAT");
    // Filled in while the box is open. The -1 is no page index, so a box that never opens fails
    // the page check below.
    QString memo;
    int pageDuringBox = -1;
    if (c.message)
        program.ui.expectMessage(QString::fromUtf8(c.message));
    if (c.sefaz)
        program.ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) {
            memo = w.sefazMessageDialog->messageMemo->toPlainText();
            pageDuringBox = w.pageStack->currentIndex();
        });

    w.networkPageButton->click(); // another page is active when the query starts
    w.homeButton->click();

    EXPECT_EQ(w.pageStack->currentIndex(), 0);
    // isVisibleTo() asks whether the label would show if the page did, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(w.homePage->deviceStateLabel->isVisibleTo(w.homePage));
    EXPECT_EQ(w.homePage->deviceStateLabel->text(),
              c.operating ? QStringLiteral("SAT em operação") : QStringLiteral("SAT inoperante"));
    const QColor colour = c.operating ? kGreen : kRed;
    EXPECT_EQ(w.homePage->deviceStateLabel->palette().color(QPalette::WindowText), colour);
    // The side bar button carries the same colour as the label, so the state can be read from
    // other pages too.
    EXPECT_EQ(w.homeButton->palette().color(QPalette::ButtonText), colour);
    EXPECT_EQ(program.ui.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    if (c.sefaz) {
        // The query switches to the home page before the box opens: the page noted inside the
        // callback is already 0, although the network page was active at the click.
        EXPECT_EQ(memo, QString::fromUtf8(c.sefaz));
        EXPECT_EQ(pageDuringBox, 0);
    }
    // What crossed the library boundary: the session number, shown in the tests page's field.
    EXPECT_EQ(program.device().callCount("ConsultarSAT"), 1);
    EXPECT_EQ(program.device().argCount("ConsultarSAT"), 1);
    // Compared as numbers because the two texts may be padded differently; the length check below
    // separately requires six characters.
    EXPECT_EQ(QString::fromLatin1(program.device().arg("ConsultarSAT", 0)).toInt(), w.lastCall.sessionNumber.toInt());
    EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), w.lastCall.sessionNumber);
    EXPECT_EQ(w.lastCall.sessionNumber.size(), 6);
    // A null answer leaves the status line empty, just as an empty answer does.
    EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(c.answer ? c.answer : ""));
    // What the device says is text, never markup.
    EXPECT_EQ(w.statusLineLabel->textFormat(), Qt::PlainText);
    EXPECT_FALSE(w.lastCall.answerFields.has_value());
}

// Fields are split at "|" and counted from 0: session, code, message, tax authority code, tax
// authority message. In "681972|08000|SAT em operação|1234|" field 3 is 1234 and field 4 is empty,
// hence "Código: 1234" followed by two line breaks and nothing more. Only the 08000 rows are
// green, and 08097 shows a box only when its message field is present.
const QueryCase kQueryCases[] = {
    {"in_operation", "681972|08000|SAT em operação||", true, nullptr, nullptr},
    {"in_operation_with_tax_authority_code", "681972|08000|SAT em operação|1234|", true, nullptr, "Código: 1234\n\n"},
    {"processing_shows_its_message", "681972|08097|SAT em processamento. Tente novamente.||", false,
     "08097: SAT em processamento. Tente novamente.", nullptr},
    {"other_code_silently_red", "681972|08099|Erro desconhecido||", false, nullptr, nullptr},
    {"empty_answer_silently_red", "", false, nullptr, nullptr},
    {"null_answer_silently_red", nullptr, false, nullptr, nullptr},
    {"code_only_silently_red", "681972|08097", false, nullptr, nullptr},
    {"markup_is_text", "1|08097|<b>SAT</b> em opera&ccedil;&atilde;o||", false,
     "08097: <b>SAT</b> em opera&ccedil;&atilde;o", nullptr},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, HomeQuery, ::testing::ValuesIn(kQueryCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(HomeQueryState, PageButtonQueriesTooAndTheLastAnswerDecidesTheColour)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // No state is shown until a first query has been made.
    EXPECT_FALSE(w.homePage->deviceStateLabel->isVisibleTo(w.homePage));

    // The simulated device itself, not a forced answer: a new device is in operation.
    w.homePage->queryButton->click();
    EXPECT_EQ(w.homePage->deviceStateLabel->text(), QStringLiteral("SAT em operação"));
    const QString first = w.lastCall.sessionNumber;

    program.device().forceNext("ConsultarSAT", "1|08099|Erro desconhecido||");
    w.homePage->queryButton->click();
    EXPECT_EQ(w.homePage->deviceStateLabel->text(), QStringLiteral("SAT inoperante"));
    EXPECT_EQ(w.homeButton->palette().color(QPalette::ButtonText), kRed);
    // Each query takes a new session number, even when the previous one succeeded.
    EXPECT_NE(w.lastCall.sessionNumber, first);
    EXPECT_EQ(program.device().callCount("ConsultarSAT"), 2);
}

TEST(HomeQueryState, WithoutALibraryNothingIsCalled)
{
    TestProgram program;
    // The file exists under the library's name but cannot be loaded, so the failure comes from
    // loading, not from a missing file.
    program.addFile(BuildFlavor::current().libraryFiles.first(), "not a library");
    program.ui.expectMessage(QStringLiteral("Erro ao carregar a DLL: ") + program.path(BuildFlavor::current().libraryFiles.first()));
    MainWindow& w = program.start();
    // Drops the load error shown at start, so that the list compared below holds only the message
    // the click causes.
    program.ui.clearShown();
    program.ui.expectMessage(QStringLiteral("Função \"ConsultarSAT\" não encontrada na DLL do SAT."));
    w.homeButton->click();
    EXPECT_EQ(program.ui.messages(), QStringList{QStringLiteral("Função \"ConsultarSAT\" não encontrada na DLL do SAT.")});
    // The query stops before a session number is recorded, yet the home page is still the one
    // shown.
    EXPECT_TRUE(w.lastCall.sessionNumber.isEmpty());
    EXPECT_EQ(w.pageStack->currentIndex(), 0);
}

} // namespace

namespace {

// Splitting "a\nb\n" gives a third, empty piece after the last line break; removing empty lines
// keeps it from counting as an answer.
QList<QByteArray> recordedAnswers(const char* file)
{
    QList<QByteArray> lines = recordedBytes(file).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Answers recorded from real devices: a stored ConsultarSAT answer carrying a tax authority
// message, and the malformed answers devices have given.
TEST(HomeQueryRealAnswers, InOperationWithATaxAuthorityMessage)
{
    QByteArray answer;
    // With several matching lines the last one is used; with none, the assertion below stops the
    // test.
    for (const QByteArray& line : recordedAnswers("consultarnumerosessao/respostas-de-sucesso.txt"))
        if (line.contains("|08000|"))
            answer = line;
    ASSERT_FALSE(answer.isEmpty());
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    program.device().forceNext("ConsultarSAT", answer);
    QString memo;
    program.ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) { memo = w.sefazMessageDialog->messageMemo->toPlainText(); });
    w.homeButton->click();
    EXPECT_EQ(w.homePage->deviceStateLabel->text(), QStringLiteral("SAT em operação"));
    EXPECT_EQ(memo, QStringLiteral("Código: 999\n\nMensagem misteriosa da SEFAZ"));
    EXPECT_TRUE(program.ui.messages().isEmpty());
}

TEST(HomeQueryRealAnswers, MalformedAnswersLeaveTheDeviceRedSilently)
{
    const QList<QByteArray> answers = recordedAnswers("bloquearsat/respostas-invalidas.txt");
    // Whatever stands in fields 3 and 4 is taken for the tax authority's code and message.
    const QStringList memos = {QString(), QStringLiteral("Código: c\n\nd")};
    // Answers and memos are paired by position, so a difference in length must stop the test
    // before memos[i] is read past its end.
    ASSERT_EQ(answers.size(), memos.size());
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // One window takes all the answers in turn, so each must also replace what the previous one
    // left.
    for (int i = 0; i < answers.size(); ++i) {
        program.device().forceNext("ConsultarSAT", answers[i]);
        QString memo;
        // An empty memo means no box is expected, so none is scripted for that answer.
        if (!memos[i].isEmpty())
            program.ui.answerDialog(QStringLiteral("TFMSefaz"),
                                    [&](QDialog&) { memo = w.sefazMessageDialog->messageMemo->toPlainText(); });
        w.homeButton->click();
        EXPECT_EQ(w.homePage->deviceStateLabel->text(), QStringLiteral("SAT inoperante")) << answers[i].toStdString();
        EXPECT_EQ(w.homePage->deviceStateLabel->palette().color(QPalette::WindowText), kRed);
        EXPECT_EQ(memo, memos[i]);
    }
    EXPECT_TRUE(program.ui.messages().isEmpty());
}

} // namespace
