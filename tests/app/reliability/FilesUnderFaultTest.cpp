/*
 * Puts the program's files under faults and checks two things: what the user is told and which
 * bytes remain on disk. Damaged or odd parameter files are placed before the start. For failures
 * at the end, activate first makes a change worth saving, then the fault is set up and finish
 * triggers the write. Further tests cover the query result, the saved log and a process killed in
 * the middle of a write. Expected messages and dialog answers are queued before the step that
 * raises them.
 */
#include "tests/store/StoreTestSupport.h"
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/LogPage.h"
#include "pages/endtoend/TestsPage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/CodePromptDialog.h"
#include "platform/WholeFile.h"
#include "widgets/Controls.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Objects at this level are built in the order they stand in the file, so this must stay above
// kDamaged, which cuts its truncated case from it.
const QByteArray kDefault = expectedDefaultParameterFile();
// Both texts end with a line break because the program adds the particular reason on a second
// line.
const QString kReadFailed = QStringLiteral("Não foi possível ler o arquivo de configuração \"Parametros.xml\".\n");
const QString kWriteFailed = QStringLiteral("Não foi possível gravar o arquivo de configuração \"Parametros.xml\"! "
                                            "As configurações alteradas nesta execução não foram salvas.\n");

QString libraryName()
{
    return BuildFlavor::current().libraryFiles.first();
}

// Places the simulated device (no simulated waits) and `parameterFile` as the file.
void prepare(TestProgram& program, const QByteArray& parameterFile)
{
    program.addEmulator();
    // The settings go into a file named after the library plus ".estado". The folder listing in
    // the damaged-file test names it too, so a file added here has to be added there.
    program.addFile(libraryName() + QStringLiteral(".estado"), "atrasoAtivacaoMs=0\natrasoAtualizacaoMs=0\n");
    program.addFile(QStringLiteral("Parametros.xml"), parameterFile);
}

// The returned window belongs to the program object, which must outlive it. A test that has to
// change the files before the start calls prepare and start itself.
MainWindow& startWith(TestProgram& program, const QByteArray& parameterFile)
{
    prepare(program, parameterFile);
    return program.start();
}

// Activates through the page: the store is committed before the call, whatever the answer.
void activate(MainWindow& w, TestProgram& program)
{
    w.activationPageButton->click();
    w.activationPage->activationCodeEdit->setText(kActivationCode);
    w.activationPage->activationCodeConfirmEdit->setText(kActivationCode);
    w.activationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
    w.activationPage->ufList->setCurrentIndex(w.activationPage->ufList->findText(QStringLiteral("SP")));
    program.ui.answerConfirm(true);
    // This success message is the first one recorded, which is why tests that fail a later write
    // expect two messages in total.
    program.ui.expectMessage(kActivated);
    w.activationPage->activateButton->click();
}

// ---- Parametros.xml damaged: refused with the reason, the program ends, the file stays ------

struct DamagedCase {
    const char* name;
    QByteArray bytes;
    const char* reason; // the text after the common first line
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedParameterFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedParameterFile, AreRefusedAndLeftAsTheyAre)
{
    const DamagedCase& c = GetParam();
    TestProgram program;
    // The text is left open here and compared afterwards, when the common first line and the
    // reason are put together.
    program.ui.expectAnyMessage();
    MainWindow& w = startWith(program, c.bytes);
    EXPECT_TRUE(w.terminateRequested());
    // This must stop the test when nothing was shown, since first() needs a list that is not
    // empty.
    ASSERT_EQ(program.ui.messages().size(), 1);
    EXPECT_EQ(program.ui.messages().first(), kReadFailed + QString::fromUtf8(c.reason));
    // The bytes are compared after the program has ended, so that a write on the way out would be
    // noticed too.
    program.finish();
    EXPECT_EQ(program.fileBytes(QStringLiteral("Parametros.xml")), c.bytes);
    // Only the default network document of a first start is added.
    EXPECT_EQ(QDir(program.exeDir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("ConfRede.xml"), QStringLiteral("Parametros.xml"), libraryName(),
                           libraryName() + QStringLiteral(".estado")}));
}

QByteArray binary()
{
    QByteArray bytes(4096, '\0');
    // The fixed seed yields the same 4096 bytes in each run, which keeps the reported error
    // position stable.
    QRandomGenerator random(15);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// The truncated case is half of the default document, so its column 847 can shift when that
// document changes.
const DamagedCase kDamaged[] = {
    {"truncated", kDefault.left(kDefault.size() / 2), "O conteúdo não é XML válido (linha 1, coluna 847)."},
    {"empty", QByteArray(), "O conteúdo não é XML válido (linha 1, coluna 0)."},
    {"binary", binary(), "O conteúdo não é XML válido (linha 1, coluna 1)."},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedParameterFile, ::testing::ValuesIn(kDamaged),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- Parametros.xml odd but readable: the program starts and keeps what it can ----------

TEST(OddParameterFile, HugeAttributeIsCutToItsFieldAndTheRestStarts)
{
    TestProgram program;
    QByteArray file = kDefault;
    // This puts 10485760 digits into a field that, as the check below shows, keeps the first 14.
    file.replace("uf=\"35\"/>", "uf=\"35\" CNPJContribuinte=\"" + QByteArray(10 * 1024 * 1024, '7') + "\"/>");
    // replace leaves the bytes as they are when its pattern is not found; the size check proves
    // that the huge value really went in.
    ASSERT_GT(file.size(), 10 * 1024 * 1024);
    MainWindow& w = startWith(program, file);
    EXPECT_FALSE(w.terminateRequested());
    EXPECT_TRUE(program.ui.messages().isEmpty());
    w.activationPageButton->click();
    EXPECT_EQ(w.activationPage->taxpayerCnpjEdit->value(), QStringLiteral("77777777777777"));
    program.finish();
    // Nothing was committed: the file is not rewritten.
    EXPECT_EQ(program.fileBytes(QStringLiteral("Parametros.xml")), file);
}

TEST(OddParameterFile, UnknownFieldIsIgnoredAndTheKnownOnesRead)
{
    TestProgram program;
    QByteArray file = kDefault;
    // The unknown field is both declared and given a value. Its value stands before the CNPJ, so
    // reading the CNPJ correctly shows that the reader got past it.
    file.replace("<FIELD attrname=\"tipoInter\"", "<FIELD attrname=\"novoCampo\" fieldtype=\"string\" WIDTH=\"9\"/>"
                                                  "<FIELD attrname=\"tipoInter\"");
    file.replace("uf=\"35\"/>", "uf=\"35\" novoCampo=\"abc\" CNPJContribuinte=\"11222333000181\"/>");
    MainWindow& w = startWith(program, file);
    EXPECT_FALSE(w.terminateRequested());
    EXPECT_TRUE(program.ui.messages().isEmpty());
    w.activationPageButton->click();
    EXPECT_EQ(w.activationPage->taxpayerCnpjEdit->value(), kTaxpayerCnpj);
}

// ---- writing fails -------------------------------------------------------------------------

// The disk fills up when the program writes its settings at the end: the message, and the file
// of the last run stays whole.
TEST(FilesUnderFault, FullDiskAtTheEndKeepsTheOldParametersWhole)
{
    TestProgram program;
    MainWindow& w = startWith(program, kDefault);
    activate(w, program);
    program.ui.expectAnyMessage();
    {
        // The limit begins after the activation and is tied to this block, so it covers the final
        // write and not the steps before or the checks after it.
        FileSizeLimit full(512);
        ASSERT_TRUE(full.ok());
        program.finish();
    }
    ASSERT_EQ(program.ui.messages().size(), 2);
    // The second line carries the cause of the failure, so the comparison stops at the common
    // first line.
    EXPECT_TRUE(program.ui.messages().last().startsWith(kWriteFailed)) << program.ui.messages().last().toStdString();
    EXPECT_EQ(program.fileBytes(QStringLiteral("Parametros.xml")), kDefault);
    // Hidden files are listed too, as a temporary file may be one. The names are joined with
    // spaces, so "Parametros.xml" alone does not match the pattern with a final dot, while
    // "Parametros.xml.a1" would.
    const QStringList files = QDir(program.exeDir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(files.join(QLatin1Char(' ')).contains(QLatin1String("Parametros.xml."))) << "no temporary file left";
}

// Permissions do not stop the super-user: these run only for an ordinary user.
bool permissionsHold(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    // A folder that refuses the probe itself gives no basis for the tests, so they are skipped in
    // that case too.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.setPermissions(QFileDevice::ReadOwner);
    QFile again(probe.fileName());
    // With just the read right left, an ordinary user is refused here. The super-user gets the
    // file open, and the function returns false.
    const bool refused = !again.open(QIODevice::WriteOnly | QIODevice::Append);
    probe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    probe.remove();
    return refused;
}

TEST(FilesUnderFault, ReadOnlyFolderKeepsTheOldParametersAndSaysSo)
{
    TestProgram program;
    if (!permissionsHold(program.exeDir.path()))
        GTEST_SKIP() << "file permissions are not enforced for this user";
    MainWindow& w = startWith(program, kDefault);
    activate(w, program);
    const QFile::Permissions before = QFile::permissions(program.exeDir.path());
    // Without the write right no file can be created or renamed in the folder, while the execute
    // right keeps its files reachable. Parametros.xml itself stays writable, yet it is expected to
    // be left unchanged, unlike the log further down, which is written in place.
    QFile::setPermissions(program.exeDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    program.ui.expectAnyMessage();
    program.finish();
    // The rights come back before the first ASSERT, which may leave the test early; a folder left
    // locked could not be emptied afterwards.
    QFile::setPermissions(program.exeDir.path(), before);
    ASSERT_EQ(program.ui.messages().size(), 2);
    EXPECT_TRUE(program.ui.messages().last().startsWith(kWriteFailed));
    EXPECT_EQ(program.fileBytes(QStringLiteral("Parametros.xml")), kDefault);
}

// A read-only Parametros.xml is read; at the end it is left as the user protected it, and the
// program says that the changes were not kept.
TEST(FilesUnderFault, ReadOnlyParametersAreReadAndNotOverwritten)
{
    TestProgram program;
    if (!permissionsHold(program.exeDir.path()))
        GTEST_SKIP() << "file permissions are not enforced for this user";
    prepare(program, kDefault);
    // The file is protected between prepare and start, and the folder stays writable. Swapping in
    // a new file would therefore be possible, and the test demands that the protection is
    // respected all the same.
    QFile::setPermissions(program.path(QStringLiteral("Parametros.xml")), QFileDevice::ReadOwner);
    MainWindow& w = program.start();
    EXPECT_FALSE(w.terminateRequested());
    activate(w, program);
    program.ui.expectAnyMessage();
    program.finish();
    ASSERT_EQ(program.ui.messages().size(), 2);
    // The second line is the wording of Qt's QSaveFile, so the whole message can be compared, path
    // included.
    EXPECT_EQ(program.ui.messages().last(), kWriteFailed + QStringLiteral("Existing file %1 is not writable")
                                                              .arg(program.path(QStringLiteral("Parametros.xml"))));
    EXPECT_EQ(program.fileBytes(QStringLiteral("Parametros.xml")), kDefault);
}

// CFe.xml cannot be written (a folder holds its name): the query says so, nothing else changes.
TEST(FilesUnderFault, CFeThatCannotBeWrittenIsReported)
{
    TestProgram program;
    MainWindow& w = startWith(program, kDefault);
    // A folder of the same name blocks the file even for the super-user, so this test needs no
    // check of permissions.
    ASSERT_TRUE(QDir(program.exeDir.path()).mkdir(QStringLiteral("CFe.xml")));
    w.testsPageButton->click();
    program.device().forceNext("ConsultarNumeroSessao", "123004|08000|SAT em opera\xC3\xA7\xC3\xA3o|999|Mensagem");
    w.testsPage->sessionNumberEdit->setText(QStringLiteral("000123"));
    // The answer is stored now and runs when the dialog named TFValida opens during the click. The
    // cast inside is unchecked, so the name must belong to a CodePromptDialog.
    program.ui.answerDialog(QStringLiteral("TFValida"), [](QDialog& d) {
        auto& v = static_cast<CodePromptDialog&>(d);
        v.currentCodeEdit->setText(kActivationCode);
        v.validateButton->click();
    });
    program.ui.expectAnyMessage();
    w.testsPage->querySessionButton->click();
    ASSERT_EQ(program.ui.messages().size(), 1);
    EXPECT_TRUE(program.ui.messages().first().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"CFe.xml\".\n")))
        << program.ui.messages().first().toStdString();
    EXPECT_TRUE(QFileInfo(program.path(QStringLiteral("CFe.xml"))).isDir());
}

// The log's chosen file cannot be written (its folder does not exist): the message, no file.
TEST(FilesUnderFault, LogThatCannotBeSavedIsReported)
{
    TestProgram program;
    MainWindow& w = startWith(program, kDefault);
    // The log travels as Base64 in the sixth field because its own lines contain the "|" that
    // separates the fields. The escape \xaa ends at the "n", which is not a hex digit; a letter
    // from a to f there would be taken into it.
    program.device().forceNext("ExtrairLogs", "123456|15000|Transfer\xc3\xaancia completa|||"
                                                  + QByteArray("2024-01-01 10:00:00.000|SAT|info|Ligado\n").toBase64());
    program.ui.answerDialog(QStringLiteral("TFValida"), [](QDialog& d) {
        auto& v = static_cast<CodePromptDialog&>(d);
        v.currentCodeEdit->setText(kActivationCode);
        v.validateButton->click();
    });
    // The log has to be fetched first, so that the page has something to save.
    w.extractLogsButton->click();
    const QString target = program.path(QStringLiteral("nao-existe/log.txt"));
    w.logPage->saveAsEdit->setText(target);
    program.ui.expectMessage(QStringLiteral("Erro ao tentar salvar o arquivo: ") + target);
    w.logPage->saveButton->click();
    EXPECT_EQ(program.ui.messages(), QStringList{QStringLiteral("Erro ao tentar salvar o arquivo: ") + target});
    // The path of the target without its file name is the missing folder: a failed save must not
    // have created it either.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).path()));
}

// A log saved over a file in a folder where the user may write that file but create none: the
// file is written in place, with the bytes a save anywhere else writes, and the page says so.
TEST(FilesUnderFault, LogSavedIntoAFolderWithoutCreateRights)
{
    TestProgram program;
    MainWindow& w = startWith(program, kDefault);
    program.device().forceNext("ExtrairLogs", "123456|15000|Transfer\xc3\xaancia completa|||"
                                                  + QByteArray("2024-01-01 10:00:00.000|SAT|info|Ligado\n"
                                                               "2024-01-01 10:00:01.000|SAT|info|Pronto\n")
                                                        .toBase64());
    program.ui.answerDialog(QStringLiteral("TFValida"), [](QDialog& d) {
        auto& v = static_cast<CodePromptDialog&>(d);
        v.currentCodeEdit->setText(kActivationCode);
        v.validateButton->click();
    });
    w.extractLogsButton->click();
    // Both saves go through the same steps and expect the same success message, so the two files
    // differ only in where they were written.
    auto save = [&](const QString& target) {
        w.logPage->saveAsEdit->setText(target);
        program.ui.expectMessage(QStringLiteral("Arquivo ") + target + QStringLiteral(" salvo com sucesso"));
        w.logPage->saveButton->click();
    };
    const QString elsewhere = program.path(QStringLiteral("log-comum.txt"));
    save(elsewhere);
    // The first save, in a folder that allows new files, supplies the expected bytes. The check
    // for emptiness keeps two empty files from passing as equal.
    const QByteArray expected = readBytes(elsewhere);
    ASSERT_FALSE(expected.isEmpty());

    const QString folder = program.path(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("sat.log"));
    // The old content is four times as long as the log. Writing in place without cutting the file
    // would leave x bytes behind: 80 bytes of log over 320 would leave 240 of them.
    ASSERT_TRUE(writeBytes(target, QByteArray(4 * expected.size(), 'x')));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        // This object is tied to the block, so the restriction covers the probe and the second
        // save only.
        OwnPermissionsOnly ordinaryUser;
        if (!OwnPermissionsOnly::holdIn(folder)) {
            // GTEST_SKIP returns from the test at once and would pass over the restoring line
            // below, so the rights are given back here first.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            GTEST_SKIP() << "file permissions cannot be enforced here";
        }
        save(target);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readBytes(target), expected);
    // Hidden files count here as well: sat.log must be alone, with no temporary file beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sat.log")});
    // An empty queue proves that the dialog and both success messages really appeared.
    EXPECT_TRUE(program.ui.queueEmpty());
}

// The program is killed while it writes a file: what is left is the old file or the new one,
// whole, never a mix or a cut-off one.
TEST(FilesUnderFault, KilledWhileWritingLeavesAWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Parametros.xml"));
    // Eight megabytes make a write last long enough for the signal to have a chance of landing
    // inside it.
    const QByteArray old(8 * 1024 * 1024, 'o');
    ASSERT_TRUE(writeWholeFile(path, old, nullptr));
    // Each content written so far is accepted, not just the newest: a child killed before its
    // first write is complete leaves what an earlier round put there.
    QList<QByteArray> versions{old};
    for (int round = 0; round < 6; ++round) {
        // Length and letter both change with the round, for example 8388610 times "c" in round 2,
        // so a mixed or shortened file equals none of the versions.
        const QByteArray next(8 * 1024 * 1024 + round, char('a' + round));
        versions << next;
        const pid_t child = fork();
        // No child to kill: kill(-1) would reach every process of the user.
        if (child < 0) {
            ADD_FAILURE() << "round " << round << ": fork failed";
            continue;
        }
        if (child == 0) {
            // The child must never leave this loop, or it would go on running the tests as a
            // second process. The signal is what ends it.
            for (;;)
                writeWholeFile(path, next, nullptr);
        }
        // The waits are 5, 18, 31, 44, 57 and 70 milliseconds, which spreads the kills over
        // different moments of the writing.
        QThread::msleep(5 + 13 * round);
        kill(child, SIGKILL);
        int status = 0;
        // kill only sends the signal. Waiting makes sure that the child is gone before the file is
        // read, and clears its process entry.
        waitpid(child, &status, 0);
        const QByteArray left = readBytes(path);
        // A failure reports the size alone, since the content runs to megabytes.
        EXPECT_TRUE(versions.contains(left)) << "round " << round << ": " << left.size() << " bytes";
    }
}

} // namespace
