/*
 * Checks that createMissingConfigFiles writes the default ConfRede.xml and then Parametros.xml
 * into a folder, leaving alone what is already there. Failures reach the user through a
 * ScriptedInteraction: a test announces the message it expects, makes the call, and then looks at
 * the recorded messages and the folder. The order matters in these tests, because a failure on the
 * first file ends the work before the second. Write failures are produced with missing folders, a
 * dangling link, a folder of the same name and a limit on file size.
 */
#include "store/CheckConfigs.h"

#include "tests/store/StoreTestSupport.h"
#include "tests/harness/TestValues.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kConfRedeFailed = QStringLiteral("Não foi possível criar o arquivo de configuração \"ConfRede.xml\"!");
const QString kParameterFileFailed = QStringLiteral("Não foi possível criar o arquivo de configuração \"Parametros.xml\"!");

class CheckConfigsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedInteraction ui;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CheckConfigsTest, EmptyFolderGetsBothDefaultFilesByteForByte)
{
    createMissingConfigFiles(dir.path(), ui, kTitle);

    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(readBytes(file("ConfRede.xml")), expectedDefaultConfRede());
    EXPECT_EQ(readBytes(file("Parametros.xml")), expectedDefaultParameterFile());
    // Nothing else is left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Any existing file stays as it is, whatever it holds, even when the other one is missing.
TEST_F(CheckConfigsTest, ExistingFilesAreNeverReadOrReplaced)
{
    struct Case {
        bool confRedeThere, parameterFileThere;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "ConfRede.xml there: " << c.confRedeThere
                                          << ", Parametros.xml there: " << c.parameterFileThere);
        QTemporaryDir folder;
        const QString confRede = folder.filePath(QStringLiteral("ConfRede.xml"));
        const QString parameterFile = folder.filePath(QStringLiteral("Parametros.xml"));
        if (c.confRedeThere) {
            EXPECT_TRUE(writeBytes(confRede, "mine, not XML"));
        }
        if (c.parameterFileThere) {
            // An empty file is still an existing file, so it has to stay empty instead of being
            // filled with the defaults.
            EXPECT_TRUE(writeBytes(parameterFile, ""));
        }
        // Taken before the call and compared afterwards just for the files that were there: equal
        // bytes alone would not show a file replaced by an identical copy, while a new inode
        // would.
        const ino_t confInode = inodeOf(confRede), parInode = inodeOf(parameterFile);

        createMissingConfigFiles(folder.path(), ui, kTitle);

        EXPECT_EQ(readBytes(confRede), c.confRedeThere ? QByteArray("mine, not XML") : expectedDefaultConfRede());
        EXPECT_EQ(readBytes(parameterFile), c.parameterFileThere ? QByteArray() : expectedDefaultParameterFile());
        if (c.confRedeThere) {
            EXPECT_EQ(inodeOf(confRede), confInode);
        }
        if (c.parameterFileThere) {
            EXPECT_EQ(inodeOf(parameterFile), parInode);
        }
    }
    EXPECT_TRUE(ui.shown.isEmpty());
}

// ConfRede.xml cannot be written: its message, and Parametros.xml is not even looked at.
TEST_F(CheckConfigsTest, ConfRedeFailureStopsBeforeTheParameterFile)
{
    // Neither file could be created here, so a single message shows that the second one was not
    // tried.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder"));
    ui.expectMessage(kConfRedeFailed);

    createMissingConfigFiles(missingFolder, ui, kTitle);

    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].caption, kTitle);
    EXPECT_EQ(ui.shown[0].text, kConfRedeFailed);
}

// ConfRede.xml is written, Parametros.xml cannot be (its name is a link into a missing folder).
TEST_F(CheckConfigsTest, ParameterFileFailureHasItsOwnMessage)
{
    // The target is resolved from the link's own folder, where no "nowhere" exists, so the name is
    // taken but leads to no file.
    ASSERT_EQ(::symlink("nowhere/Parametros.xml", QFile::encodeName(file("Parametros.xml")).constData()), 0);
    ui.expectMessage(kParameterFileFailed);

    createMissingConfigFiles(dir.path(), ui, kTitle);

    EXPECT_EQ(readBytes(file("ConfRede.xml")), expectedDefaultConfRede());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].caption, kTitle);
    EXPECT_EQ(ui.shown[0].text, kParameterFileFailed);
}

// A folder in place of a file is not the file: the user is told, and the folder stays.
TEST_F(CheckConfigsTest, FolderNamedLikeAFileIsNotTheFile)
{
    struct Case {
        const char* folder;
        QString message;
    };
    for (const Case& c : {Case{"ConfRede.xml", kConfRedeFailed}, Case{"Parametros.xml", kParameterFileFailed}}) {
        SCOPED_TRACE(c.folder);
        QTemporaryDir folder;
        EXPECT_TRUE(QDir(folder.path()).mkdir(QLatin1String(c.folder)));
        // A new one for each case, so that the messages of one round are not counted in the next.
        ScriptedInteraction shown;
        shown.expectMessage(c.message);
        createMissingConfigFiles(folder.path(), shown, kTitle);
        EXPECT_EQ(shown.messages(), QStringList{c.message});
        EXPECT_TRUE(QFileInfo(folder.filePath(QLatin1String(c.folder))).isDir());
    }
}

// The disk is full: no half-written file is left behind for the next start to trip over.
TEST_F(CheckConfigsTest, FullDiskLeavesNoTornFile)
{
    struct Case {
        rlim_t limit;
        const char* failedMessage;
        bool confRedeWritten;
    };
    // With 64 bytes ConfRede.xml does not fit, so the folder stays empty; with 512 it fits and
    // Parametros.xml is the one that fails, leaving exactly one file.
    for (const Case c : {Case{64, "ConfRede.xml", false}, Case{512, "Parametros.xml", true}}) {
        SCOPED_TRACE(c.failedMessage);
        QTemporaryDir folder;
        ScriptedInteraction shown;
        shown.expectMessage(QStringLiteral("Não foi possível criar o arquivo de configuração \"%1\"!")
                                .arg(QLatin1String(c.failedMessage)));
        {
            // Held in its own block so that the limit is lifted before the checks and the next
            // round's setup.
            FileSizeLimit full(c.limit);
            EXPECT_TRUE(full.ok());
            createMissingConfigFiles(folder.path(), shown, kTitle);
        }
        EXPECT_EQ(shown.shown.size(), 1);
        // The size check above does not end the test, so this guards the index below and still
        // lets the other case run.
        if (shown.shown.isEmpty())
            continue;
        EXPECT_EQ(shown.shown[0].text,
                  QStringLiteral("Não foi possível criar o arquivo de configuração \"%1\"!").arg(QLatin1String(c.failedMessage)));
        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files, c.confRedeWritten ? QStringList{QStringLiteral("ConfRede.xml")} : QStringList{});
        if (c.confRedeWritten) {
            EXPECT_EQ(readBytes(folder.filePath(QStringLiteral("ConfRede.xml"))), expectedDefaultConfRede());
        }
    }
}

} // namespace
