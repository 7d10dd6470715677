/*
 * Extracts the device's log through the two side-bar buttons, whole or only its SuperLog block,
 * and checks the memo, the saved file and the stored answer. The path is the same in most tests:
 * force the answer of "ExtrairLogs", queue the reply to the code prompt and the expected boxes,
 * then click, since the click runs the extraction to its end. The memo holds Unicode text while
 * the file holds Windows-1252 bytes with "\r\n" line ends, so the two are compared separately. The
 * LogSaving fixture starts with one extraction already shown and covers the choice and writing of
 * the file.
 */
#include "tests/pages/maintenance/PromptScript.h"
#include "pages/maintenance/LogPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Appears as the third of five memo lines, with two empty lines on each side.
const QString kNotFound = QStringLiteral("Não foi encontrado SuperLog neste trecho do Log");
// The same five lines as saved, each closed by "\r\n": two empty ones, the text, two empty ones.
// \xE3 is "ã" in Windows-1252.
const QByteArray kNotFoundFile = "\r\n\r\nN\xE3o foi encontrado SuperLog neste trecho do Log\r\n\r\n\r\n";

// Log lines as the device writes them: a time stamp and "|" in the 24 bytes the SuperLog cuts.
const QByteArray kStamp = "2024-03-15 14:30:05.123|";
// One of the two forms of start line the extraction has to recognise; kStartB is the other. Once
// the 24 bytes of the stamp are cut, the rest from "SAT|" on is shown after three blanks.
const QByteArray kStartA = kStamp + "SAT|info|================= SuperLog VORLA ==================";
const QByteArray kStartB = kStamp + "SAT|info|==================== SuperLog =====================";
// Closes a block and is itself shown as the block's last line.
const QByteArray kEnd = kStamp + "SAT|info|===================================================";

// `end` goes between the lines and not after the last one. A list whose last item is empty
// therefore gives a log that finishes with a line end, as the crlf_superlog row does.
QByteArray lines(const QList<QByteArray>& l, const char* end = "\n")
{
    return l.join(end);
}

// A "15000" answer carrying `log` in Base64.
QByteArray logAnswer(const QByteArray& log)
{
    return "123456|15000|Transferência completa|||" + log.toBase64();
}

// A success answer recorded from a real device; its log holds "função" (UTF-8).
const QByteArray kRealAnswer =
    "123456|15000|Transferência completa|||"
    "MjAxOTA2MjAxMjUyMDF8U0FULVNFRkFafGVycm98RXJybyBhbyB0cmFuc21pdGlyIGxvdGUgcGFyYSBhIFNFRkFaCjIwMTkwNjIwMTI1MjEwfEFD"
    "LVNBVHxpbmZvfFJlY2ViaWRhIG1lbnNhZ2VtIHJlZmVyZW50ZSBmdW7Dp8OjbyBUZXN0ZUZpbUFGaW0KMjAxOTA2MjAxMjUyMTh8U0FUfGVycm98"
    "RXJybyBhbyBnZXJhciBjZXJ0aWZpY2Fkbw==";

// Which side-bar button starts the extraction; both call the same library function and differ in
// what they show of the log.
enum class Entry { Logs, SuperLog };

// One row of the table: what goes in, then what the memo, the file, the boxes and the device must
// show. Rows that extract nothing have a memo of one empty line and an empty file.
struct LogCase {
    std::string name;
    Entry entry;
    const char* code; // nullptr: the prompt is closed by its close box
    QByteArray answer;
    QStringList memo;     // the memo's lines afterwards
    QByteArray file;      // what "Salvar" writes then
    QStringList messages; // boxes of the extraction
    // False where the extraction stops before the device: the prompt is closed, or the code has
    // fewer than 8 characters once trimmed, as " 1234567 " does.
    bool called;
};

// A whole log is split at "\n" and followed by the ruler line; in the file each line gets "\r\n".
// So "um\r\ndois" is saved as "um\r\r\ndois\r\n": the log's own carriage return stays in front of
// the added one. In the code page "€" is the byte \x80, while "✓" has no place there and becomes
// "?", as does a byte that was not UTF-8 and shows as U+FFFD in the memo.
std::vector<LogCase> logCases()
{
    // A complete block of three lines. Placed before a later start line without an end, it must
    // not be shown in its place: the last start decides, and the result is "not found".
    const QByteArray blockOne = lines({kStartA, kStamp + "SAT|info|primeiro bloco", kEnd});
    // SuperLog rows open with an empty line and carry no ruler line. A line of 24 bytes or fewer
    // has nothing left after the cut, so both the bare stamp and "curta" show as three blanks. In
    // the Base64 row the line breaks, "*" and "=" are skipped, and the remaining "YWJjZGVmZ2hp"
    // decodes to "abcdefghi".
    return {
        {"prompt_closed_logs", Entry::Logs, nullptr, logAnswer("x"), {QString()}, "", {}, false},
        {"prompt_closed_superlog", Entry::SuperLog, nullptr, logAnswer("x"), {QString()}, "", {}, false},
        {"short_code", Entry::Logs, " 1234567 ", logAnswer("x"), {QString()}, "",
         {kShortCode}, false},
        {"empty_log_whole", Entry::Logs, "12345678", logAnswer(""), {kRulerLine}, kRulerLine.toLatin1() + "\r\n", {}, true},
        {"empty_log_superlog", Entry::SuperLog, "12345678", logAnswer(""),
         {QString(), QString(), kNotFound, QString(), QString()}, kNotFoundFile, {}, true},
        {"recorded_answer_whole_in_windows_1252", Entry::Logs, "12345678", kRealAnswer,
         {QStringLiteral("20190620125201|SAT-SEFAZ|erro|Erro ao transmitir lote para a SEFAZ"),
          QStringLiteral("20190620125210|AC-SAT|info|Recebida mensagem referente função TesteFimAFim"),
          QStringLiteral("20190620125218|SAT|erro|Erro ao gerar certificado"), kRulerLine},
         "20190620125201|SAT-SEFAZ|erro|Erro ao transmitir lote para a SEFAZ\r\n"
         "20190620125210|AC-SAT|info|Recebida mensagem referente fun\xE7\xE3o TesteFimAFim\r\n"
         "20190620125218|SAT|erro|Erro ao gerar certificado\r\n" + kRulerLine.toLatin1() + "\r\n",
         {}, true},
        {"final_line_feed_gives_an_empty_line", Entry::Logs, "12345678", logAnswer("a\nb\n"),
         {QStringLiteral("a"), QStringLiteral("b"), QString(), kRulerLine}, "a\r\nb\r\n\r\n" + kRulerLine.toLatin1() + "\r\n", {},
         true},
        {"outside_the_code_page_and_not_utf8", Entry::Logs, "12345678", logAnswer("\xE2\x82\xAC \xE2\x9C\x93 \xFF ok"),
         {QStringLiteral("€ ✓ \uFFFD ok"), kRulerLine}, "\x80 ? ? ok\r\n" + kRulerLine.toLatin1() + "\r\n", {}, true},
        {"base64_skips_characters_outside_its_alphabet", Entry::Logs, "12345678",
         "1|15000|ok|||YWJj\r\nZGVm*=Z2hp\n",
         {QStringLiteral("abcdefghi"), kRulerLine}, "abcdefghi\r\n" + kRulerLine.toLatin1() + "\r\n", {}, true},
        {"crlf_whole_keeps_the_carriage_return_in_the_file", Entry::Logs, "12345678",
         logAnswer(lines({"um", "dois"}, "\r\n")),
         {QStringLiteral("um"), QStringLiteral("dois"), kRulerLine}, "um\r\r\ndois\r\n" + kRulerLine.toLatin1() + "\r\n", {},
         true},
        {"two_blocks_only_the_later", Entry::SuperLog, "12345678",
         logAnswer(lines({kStamp + "SAT|info|antes", blockOne, kStamp + "SAT|info|entre", kStartB,
                          kStamp + "SAT|info|Situação: segundo bloco", kEnd, kStamp + "SAT|info|depois"})),
         {QString(), QStringLiteral("   SAT|info|==================== SuperLog ====================="),
          QStringLiteral("   SAT|info|Situação: segundo bloco"),
          QStringLiteral("   SAT|info|===================================================")},
         "\r\n   SAT|info|==================== SuperLog =====================\r\n"
         "   SAT|info|Situa\xE7\xE3o: segundo bloco\r\n"
         "   SAT|info|===================================================\r\n",
         {}, true},
        {"last_start_without_end_not_found", Entry::SuperLog, "12345678",
         logAnswer(lines({blockOne, kStartB, kStamp + "SAT|info|sem fim"})),
         {QString(), QString(), kNotFound, QString(), QString()}, kNotFoundFile, {}, true},
        {"start_a_on_the_first_line", Entry::SuperLog, "12345678", logAnswer(blockOne),
         {QString(), QStringLiteral("   SAT|info|================= SuperLog VORLA =================="),
          QStringLiteral("   SAT|info|primeiro bloco"),
          QStringLiteral("   SAT|info|===================================================")},
         "\r\n   SAT|info|================= SuperLog VORLA ==================\r\n   SAT|info|primeiro bloco\r\n"
         "   SAT|info|===================================================\r\n",
         {}, true},
        {"start_b_on_the_first_line_and_a_line_of_24_bytes", Entry::SuperLog, "12345678",
         logAnswer(lines({kStartB, kStamp, "curta", kEnd})),
         {QString(), QStringLiteral("   SAT|info|==================== SuperLog ====================="),
          QStringLiteral("   "), QStringLiteral("   "),
          QStringLiteral("   SAT|info|===================================================")},
         "\r\n   SAT|info|==================== SuperLog =====================\r\n   \r\n   \r\n"
         "   SAT|info|===================================================\r\n",
         {}, true},
        {"crlf_superlog", Entry::SuperLog, "12345678", logAnswer(lines({kStartA, kStamp + "SAT|info|x", kEnd, ""}, "\r\n")),
         {QString(), QStringLiteral("   SAT|info|================= SuperLog VORLA =================="),
          QStringLiteral("   SAT|info|x"), QStringLiteral("   SAT|info|===================================================")},
         "\r\n   SAT|info|================= SuperLog VORLA ==================\r\r\n   SAT|info|x\r\r\n"
         "   SAT|info|===================================================\r\r\n",
         {}, true},
        // Characters the memo treats apart: a no-break space is kept as it is (the memo's plain
        // text shows a space), a character beyond 16 bits is one "?" in the file, a paragraph
        // separator or a lone carriage return starts a memo line; the file keeps each as the log has it.
        {"no_break_space_is_kept_in_the_file", Entry::Logs, "12345678", logAnswer("a\xC2\xA0" "b \xF0\x9F\x98\x80\nc"),
         {QStringLiteral("a b \U0001F600"), QStringLiteral("c"), kRulerLine}, "a\xA0" "b ?\r\nc\r\n" + kRulerLine.toLatin1() + "\r\n",
         {}, true},
        {"paragraph_separator_and_lone_carriage_return", Entry::Logs, "12345678",
         logAnswer("a\xE2\x80\xA9" "b\rc\nd"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), kRulerLine},
         "a?b\rc\r\nd\r\n" + kRulerLine.toLatin1() + "\r\n", {}, true},
        {"error_with_accents", Entry::Logs, "12345678", "123002|15002|Transferência em andamento||", {QString()}, "",
         {QStringLiteral("15002: Transferência em andamento")}, true},
        {"success_without_field_5_is_silent", Entry::SuperLog, "12345678", "123456|15000|Transferência completa||",
         {QString()}, "", {}, true},
    };
}

// GoogleTest finds this overload by the argument's type and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class Logs : public ::testing::TestWithParam<LogCase> {};

TEST_P(Logs, ShowsAndSavesTheExtraction)
{
    const LogCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // Forced even in rows that must not call the device, so that a call made by mistake would show
    // up in the memo as well as in the count.
    program.device().forceNext("ExtrairLogs", c.answer);
    if (c.code)
        confirmCode(program, QString::fromUtf8(c.code));
    else
        closePrompt(program);
    // Queued before the click, because the boxes open while the click is still being handled.
    for (const QString& text : c.messages)
        program.ui.expectMessage(text);

    (c.entry == Entry::Logs ? w.extractLogsButton : w.superLogButton)->click();

    EXPECT_EQ(w.pageStack->currentWidget(), w.logPage);
    EXPECT_EQ(w.logPage->header()->text(), c.entry == Entry::Logs ? QStringLiteral("EXTRAÇÃO DOS LOGS")
                                                                 : QStringLiteral("SuperLog VORLA"));
    EXPECT_EQ(w.logPage->mode(), c.entry == Entry::Logs ? LogPage::WholeLog : LogPage::SuperLog);
    // Splitting an empty text gives one empty string, which is why an empty memo is written
    // {QString()} in the table and not {}.
    EXPECT_EQ(w.logPage->logMemo->toPlainText().split(QLatin1Char('\n')), c.memo);
    // The cursor at the end keeps the newest lines in view.
    EXPECT_TRUE(w.logPage->logMemo->textCursor().atEnd());
    EXPECT_EQ(program.ui.messages(), c.messages);
    EXPECT_EQ(program.device().callCount("ExtrairLogs"), c.called ? 1 : 0);
    if (c.called) {
        // Argument 0 is the session number and argument 1 the code from the prompt.
        EXPECT_EQ(program.device().arg("ExtrairLogs", 1), QByteArray(c.code));
        EXPECT_EQ(program.device().arg("ExtrairLogs", 0), w.lastCall.sessionNumber.toLatin1());
    } else {
        // The session number is recorded with a call, so it must still be empty when none was
        // made.
        EXPECT_TRUE(w.lastCall.sessionNumber.isEmpty());
    }

    // Saving is tried for every row, also after a refused or failed extraction, where it still
    // succeeds and writes an empty file.
    const QString path = program.path(QStringLiteral("log salvo.txt"));
    program.ui.expectMessage(QStringLiteral("Arquivo ") + path + QStringLiteral(" salvo com sucesso"));
    w.logPage->saveAsEdit->setText(path);
    w.logPage->saveButton->click();
    EXPECT_EQ(program.fileBytes(QStringLiteral("log salvo.txt")), c.file);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Logs, ::testing::ValuesIn(logCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

// Once the log shows, the last answer keeps its fields up to the log, not one more copy of it;
// an answer that showed no log stays as it came.
TEST(LogPage, TheLastAnswerKeepsItsFieldsUpToAShownLog)
{
    const QByteArray log = lines({kStartA, kStamp + "SAT|info|x", kEnd});
    // `kept` is what must remain of `answer` after the extraction. The "|more" row shows that a
    // field after the log is dropped together with it, while the three separators before the log
    // stay.
    struct Row {
        Entry entry;
        QByteArray answer;
        QByteArray kept;
        QStringList messages;
    };
    const Row rows[] = {
        {Entry::Logs, logAnswer(log), "123456|15000|Transferência completa|||", {}},
        {Entry::SuperLog, logAnswer(log) + "|more", "123456|15000|Transferência completa|||", {}},
        {Entry::Logs, "123002|15002|Transferência em andamento||", "123002|15002|Transferência em andamento||",
         {QStringLiteral("15002: Transferência em andamento")}},
    };
    // A new program for each row, so an answer stored by one row cannot satisfy the next.
    for (const Row& r : rows) {
        TestProgram program;
        program.addEmulator();
        MainWindow& w = program.start();
        program.device().forceNext("ExtrairLogs", r.answer);
        confirmCode(program, kActivationCode);
        for (const QString& text : r.messages)
            program.ui.expectMessage(text);
        (r.entry == Entry::Logs ? w.extractLogsButton : w.superLogButton)->click();
        // Only the first 40 bytes go into the failure text, as the Base64 log would flood it.
        EXPECT_EQ(w.lastCall.answer, r.kept) << r.answer.left(40).toStdString();
    }
}

// Logs of the simulated device itself hold its SuperLog block; the last one is shown.
TEST(LogPage, SimulatedDeviceSuperLog)
{
    // No answer is forced here: the log comes from the simulated device.
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    confirmCode(program, kActivationCode);
    w.superLogButton->click();

    const QStringList memo = w.logPage->logMemo->toPlainText().split(QLatin1Char('\n'));
    // An assertion and not an expectation, because the indexes up to 8 below would run past a
    // shorter list. The nine lines are the leading empty one and the eight of the block.
    ASSERT_EQ(memo.size(), 9);
    EXPECT_EQ(memo[0], QString());
    EXPECT_EQ(memo[1], QStringLiteral("   SAT|info|==================== SuperLog ====================="));
    EXPECT_EQ(memo[2], QStringLiteral("   SAT|info|Numero de serie: 900000001"));
    EXPECT_EQ(memo[8], QStringLiteral("   SAT|info|==================================================="));
}

TEST(LogPage, ALongLogScrollsToItsEnd)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // The window has to be shown for the memo to get a real size and its scroll bar a range.
    w.show();
    QList<QByteArray> log;
    for (int i = 0; i < 2000; ++i)
        log << kStamp + "SAT|info|linha " + QByteArray::number(i);
    program.device().forceNext("ExtrairLogs", logAnswer(log.join('\n')));
    confirmCode(program, kActivationCode);
    w.extractLogsButton->click();
    // Lets pending layout and scroll events run before the bar is read.
    QApplication::processEvents();

    QScrollBar* bar = w.logPage->logMemo->verticalScrollBar();
    // Without this check the next one would also pass for a bar that has no range, where value and
    // maximum are both 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The 2000 log lines and the ruler line.
    EXPECT_EQ(w.logPage->logMemo->document()->blockCount(), 2001);
}

TEST(LogPage, OpeningAgainClearsTheMemoAndTheStatusLineBeforeThePrompt)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    program.device().forceNext("ExtrairLogs", logAnswer("linha"));
    confirmCode(program, kActivationCode);
    w.extractLogsButton->click();
    // The memo and the status line must hold something first, or finding them empty during the
    // prompt would prove nothing.
    ASSERT_EQ(w.logPage->logMemo->toPlainText(), QStringLiteral("linha\n") + kRulerLine);
    ASSERT_FALSE(w.statusLineLabel->text().isEmpty());

    // A start value that differs from the expected empty text: if the prompt never opens, the
    // comparison fails instead of passing by chance.
    QString memoDuringPrompt = QStringLiteral("not asked");
    QString statusDuringPrompt = QStringLiteral("not asked");
    // Runs while the prompt is open, inside the click below, and writes to the two local strings
    // by reference. Closing the dialog then ends the extraction without a call.
    program.ui.answerDialog(QStringLiteral("TFValida"), [&](QDialog& d) {
        memoDuringPrompt = w.logPage->logMemo->toPlainText();
        statusDuringPrompt = w.statusLineLabel->text();
        d.close();
    });
    w.superLogButton->click();
    EXPECT_EQ(memoDuringPrompt, QString());
    EXPECT_EQ(statusDuringPrompt, QString());
    EXPECT_EQ(w.logPage->header()->text(), QStringLiteral("SuperLog VORLA"));

    // Nothing extracted now: the file is empty.
    const QString path = program.path(QStringLiteral("vazio.log"));
    program.ui.expectMessage(QStringLiteral("Arquivo ") + path + QStringLiteral(" salvo com sucesso"));
    w.logPage->saveAsEdit->setText(path);
    w.logPage->saveButton->click();
    // The file must be created even with nothing to write, so its existence is checked apart from
    // its content.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(program.fileBytes(QStringLiteral("vazio.log")), QByteArray());
}

// A page with one extraction shown, ready to be saved.
class LogSaving : public ::testing::Test {
protected:
    // Leaves the page with a saved answer's text in the memo and no box pending, so each test
    // queues only the boxes of its own saving.
    void SetUp() override
    {
        program.addEmulator();
        w = &program.start();
        w->show();
        program.device().forceNext("ExtrairLogs", logAnswer("linha ação"));
        confirmCode(program, kActivationCode);
        w->extractLogsButton->click();
    }
    // The caller queues the expected box first, since it opens within the click.
    void save(const QString& path)
    {
        w->logPage->saveAsEdit->setText(path);
        w->logPage->saveButton->click();
    }

    // The accented letters of the UTF-8 log take one byte each in the file: \xE7 for "ç" and \xE3
    // for "ã".
    const QByteArray expected = "linha a\xE7\xE3o\r\n" + kRulerLine.toLatin1() + "\r\n";
    TestProgram program;
    // Points to the window that `program` returned from start(), so it is not deleted here. It is
    // null until SetUp has run.
    MainWindow* w = nullptr;
};

TEST_F(LogSaving, EmptyPathAsksForANameAndFocusesTheChooser)
{
    program.ui.expectMessage(QStringLiteral("O nome do arquivo não foi especificado"));
    // Puts the focus elsewhere first, so that finding it on the browse button must be the work of
    // the failed saving.
    w->logPage->saveAsEdit->setFocus();
    save(QString());
    EXPECT_EQ(w->focusWidget(), w->logPage->browseButton);
}

TEST_F(LogSaving, PathOfBlanksIsAName)
{
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // A name of three blanks is a relative path, so the test moves into a temporary folder to keep
    // the file out of the working one.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Five blanks in a row: the three of the name and one on each side from the message.
    program.ui.expectMessage(QStringLiteral("Arquivo     salvo com sucesso"));
    save(QStringLiteral("   "));
    // The current directory belongs to the whole process. It is put back before the next
    // assertion, which could leave the test early, and before the temporary folder is removed.
    QDir::setCurrent(previous);
    QFile file(QDir(folder.path()).filePath(QStringLiteral("   ")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

TEST_F(LogSaving, ExistingFileIsReplacedWithoutAsking)
{
    // A long run of "x", so that any part of the old content left behind would show in the
    // comparison.
    program.addFile(QStringLiteral("antigo.log"), QByteArray(5000, 'x'));
    const QString path = program.path(QStringLiteral("antigo.log"));
    program.ui.expectMessage(QStringLiteral("Arquivo ") + path + QStringLiteral(" salvo com sucesso"));
    save(path);
    EXPECT_EQ(program.fileBytes(QStringLiteral("antigo.log")), expected);

    // The same memo can be written again.
    program.ui.expectMessage(QStringLiteral("Arquivo ") + path + QStringLiteral(" salvo com sucesso"));
    save(path);
    EXPECT_EQ(program.fileBytes(QStringLiteral("antigo.log")), expected);
}

TEST_F(LogSaving, UnwritablePathsSayWhichAndLeaveNoFile)
{
    // Two ways to fail: a file in a folder that does not exist, and a path that is itself a
    // folder.
    for (const QString& path : {program.path(QStringLiteral("sem pasta/log.txt")), program.exeDir.path()}) {
        program.ui.expectMessage(QStringLiteral("Erro ao tentar salvar o arquivo: ") + path);
        save(path);
    }
    // Saving must not create the missing folder on the way.
    EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("sem pasta"))));
    EXPECT_TRUE(QFileInfo(program.exeDir.path()).isDir());
}

TEST_F(LogSaving, ChooserFillsThePathAndCancelKeepsIt)
{
    w->logPage->saveAsEdit->setText(QStringLiteral("anterior.log"));
    // An empty file name stands for a cancelled chooser, and the typed path has to survive it.
    program.ui.answerFile(QString()); // cancelled
    w->logPage->browseButton->click();
    EXPECT_EQ(w->logPage->saveAsEdit->text(), QStringLiteral("anterior.log"));

    const QString path = program.path(QStringLiteral("escolhido.log"));
    program.ui.answerFile(path);
    w->logPage->browseButton->click();
    EXPECT_EQ(w->logPage->saveAsEdit->text(), path);
    // last() is the second chooser, the one that was accepted; "save" tells that it asked for a
    // file to write and not one to open.
    ASSERT_EQ(program.ui.shown.last().kind, QStringLiteral("save"));
    EXPECT_EQ(program.ui.shown.last().caption, QString());

    // The path filled in by the chooser must work for saving just like a typed one.
    program.ui.expectMessage(QStringLiteral("Arquivo ") + path + QStringLiteral(" salvo com sucesso"));
    w->logPage->saveButton->click();
    EXPECT_EQ(program.fileBytes(QStringLiteral("escolhido.log")), expected);
}

TEST(LogPage, EnterDoesNotRunTheHiddenExtraction)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    program.device().forceNext("ExtrairLogs", logAnswer("linha"));
    confirmCode(program, kActivationCode);
    w.extractLogsButton->click();
    // Sets the base for the check below: one call, made by the button.
    ASSERT_EQ(program.device().callCount("ExtrairLogs"), 1);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the page itself and handled before sendEvent returns. The count staying at 1 shows
    // that Return started no second extraction.
    QApplication::sendEvent(w.logPage, &enter);
    EXPECT_EQ(program.device().callCount("ExtrairLogs"), 1);
}

} // namespace
