/*
 * Starts the program with different library options and folder layouts, and checks which library
 * is loaded, where the files are written and what the user is told. Two fixtures build the
 * start-up context by hand: one passes command-line options and a candidate data folder, the other
 * sets a files folder apart from the exe folder. Both take the user interface, clock and vault
 * from a test program that has to outlive the window. Expected messages are registered before
 * start-up, and folder listings or file checks afterwards show what was written.
 */
#include "satlib/StartOptions.h"
#include "app/HomePage.h"
#include "tests/harness/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Hidden files and subfolders count too, so a stray file of any kind shows up. QDir sorts by name
// by default, which lets two listings be compared with ==.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// What start-up does with the command line's library options, in a writable exe folder.
class StartWithOptions : public ::testing::Test {
protected:
    TestProgram program;
    // Must be declared before dataDir, whose initializer asks it for a path; members are
    // initialized in declaration order.
    QTemporaryDir elsewhere; // where a maker puts a library and where the user's data folder would go
    // Just a path: nothing creates the folder here, so its existence after start-up would mean
    // that the program made it.
    QString dataDir = elsewhere.filePath(QStringLiteral("dados/brevant"));

    // Leaves filesDir and libraryDirs unset, so the options and dataDir decide. The context gets
    // plain pointers into the fixture; a window held by a test body is destroyed before the
    // fixture's members are.
    std::unique_ptr<MainWindow> start(const StartOptions& options)
    {
        AppContext context;
        context.exeDir = program.exeDir.path();
        context.programFile = programExecutablePath();
        context.ui = &program.ui;
        context.clock = &program.clock;
        context.vault = program.vault.get();
        return startProgram(context, options, dataDir);
    }
};

struct BadLibrary {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Makes the bad library under `dir` and gives the path typed after --biblioteca.
    QString (*make)(const QString& dir);
};
// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const BadLibrary& c, std::ostream* os) { *os << c.name; }

// Creates nothing, so the path leads to no file.
QString missingFile(const QString& dir)
{
    return dir + QStringLiteral("/libsat.so");
}
// The path exists but is a directory, so a mere existence check would accept it.
QString folder(const QString& dir)
{
    QDir(dir).mkdir(QStringLiteral("libsat.so"));
    return dir + QStringLiteral("/libsat.so");
}
// The file's destructor closes it and flushes the text on return, so the content is on disk before
// start-up tries to load it.
QString notASharedObject(const QString& dir)
{
    QFile f(dir + QStringLiteral("/libsat.so"));
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho not a library\n");
    return f.fileName();
}
// A real library, but one that a process of this build's word size can't load.
QString otherWordSize(const QString& dir)
{
    const QString target = dir + QStringLiteral("/libsat.so");
    QFile::copy(QStringLiteral(OTHER_WORD_SIZE_LIBRARY), target);
    return target;
}

class BadLibraryTable : public StartWithOptions, public ::testing::WithParamInterface<BadLibrary> {};

TEST_P(BadLibraryTable, GivesTheLoadErrorWithThatPathEndsAndWritesNothing)
{
    const QString path = GetParam().make(elsewhere.path());
    // Taken after the bad library is made, so that the later comparison shows only what start-up
    // itself added.
    const QStringList before = entries(elsewhere.path());
    StartOptions options;
    options.library = path;
    const QString expected = QStringLiteral("Erro ao carregar a DLL: ") + path;
    program.ui.expectMessage(expected);
    // The simulated device of the build is there too: a failed --biblioteca never falls back to it.
    program.addEmulator();

    EXPECT_EQ(start(options), nullptr);

    EXPECT_EQ(program.ui.messages(), QStringList{expected});
    EXPECT_EQ(program.ui.shown.first().caption, QStringLiteral("Erro!"));
    // The simulated library put there by addEmulator() is all the exe folder holds: a failed start
    // leaves no parameter file behind.
    EXPECT_EQ(entries(program.exeDir.path()), QStringList{BuildFlavor::current().libraryFiles.first()});
    EXPECT_EQ(entries(elsewhere.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Start, BadLibraryTable,
                         ::testing::Values(BadLibrary{"missing_file", missingFile}, BadLibrary{"folder", folder},
                                           BadLibrary{"not_a_shared_object", notASharedObject},
                                           BadLibrary{"other_word_size", otherWordSize}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(StartWithOptions, ARelativeLibraryPathIsTakenFromTheWorkingFolderNeverFromTheSystemSearch)
{
    // "libc.so.6" would load through the system's search; here it names a missing file.
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back below. The checks until
    // then are EXPECTs, which don't leave the test early and skip that step.
    QDir::setCurrent(elsewhere.path());
    StartOptions options;
    options.library = QStringLiteral("libc.so.6");
    // The message carries the absolute path, which shows that the name was resolved against the
    // working folder before loading. A name without a slash would make dlopen search the system's
    // folders.
    const QString expected = QStringLiteral("Erro ao carregar a DLL: ") + elsewhere.filePath(QStringLiteral("libc.so.6"));
    program.ui.expectMessage(expected);
    EXPECT_EQ(start(options), nullptr);
    QDir::setCurrent(previous);
    EXPECT_EQ(program.ui.messages(), QStringList{expected});
}

TEST_F(StartWithOptions, AMakersLibraryByItsOwnNameIsLoadedAndReachedInsteadOfTheExeFolders)
{
    // A copy of the simulated device under a maker's file name, so that its calls can be counted.
    const QString maker = elsewhere.filePath(QStringLiteral("opt/libsat.so"));
    QDir().mkpath(QFileInfo(maker).path());
    ASSERT_TRUE(QFile::copy(emulatorLibraryPath(), maker));
    program.addEmulator(); // the exe folder's library, which the option overrides
    StartOptions options;
    options.library = maker;

    auto w = start(options);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(program.ui.messages().isEmpty());
    EXPECT_EQ(w->homePage->libraryVersionLabel->text(),
              QStringLiteral("DLL: libsat.so%1 - Versão: 1.0.0.0").arg(BuildFlavor::current().bitsCaption()));
    // A writable exe folder keeps the files, as without the option.
    EXPECT_TRUE(QFile::exists(program.path(QStringLiteral("Parametros.xml"))));
    EXPECT_TRUE(QFile::exists(program.path(QStringLiteral("ConfRede.xml"))));
    EXPECT_FALSE(QFileInfo::exists(dataDir));

    // Each control is tied to one copy of the library by its path. One query then has to count 1
    // on the maker's copy and 0 on the copy beside the program.
    EmulatorControl makers(maker);
    EmulatorControl besideProgram(program.path(BuildFlavor::current().libraryFiles.first()));
    w->homePage->queryButton->click();
    EXPECT_EQ(makers.callCount("ConsultarSAT"), 1);
    EXPECT_EQ(besideProgram.callCount("ConsultarSAT"), 0);
    EXPECT_EQ(w->homePage->deviceStateLabel->text(), QStringLiteral("SAT em operação"));
}

TEST_F(StartWithOptions, SimulatedOptionLoadsTheSimulatedDeviceShippedWithTheProgram)
{
    // Placed in the emulator subfolder and not beside the program, so the version label's file
    // name shows that the option found it there.
    program.addEmulator(QStringLiteral("emulator/libsat_emulator.so"));
    StartOptions options;
    options.simulated = true;
    auto w = start(options);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(program.ui.messages().isEmpty());
    EXPECT_EQ(w->homePage->libraryVersionLabel->text(),
              QStringLiteral("DLL: libsat_emulator.so%1 - Versão: 1.0.0.0").arg(BuildFlavor::current().bitsCaption()));
}

// The baseline for the option tests: default options load the exe folder's library, and the data
// folder isn't created.
TEST_F(StartWithOptions, WithoutOptionsAWritableExeFolderStartsAsAlways)
{
    program.addEmulator();
    auto w = start(StartOptions{});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->sat.loaded());
    EXPECT_TRUE(QFile::exists(program.path(QStringLiteral("Parametros.xml"))));
    EXPECT_FALSE(QFileInfo::exists(dataDir));
}

// What start-up hands the window when the exe folder is not the files folder (an installed
// program): the window keeps its files there and looks for the library in both.
class FilesElsewhere : public ::testing::Test {
protected:
    TestProgram program;
    QTemporaryDir data;

    // Uses the startProgram overload without options, so the folders in the context are taken as
    // given. The exe folder comes first in libraryDirs, and the message for a missing library
    // lists the folders in that same order.
    std::unique_ptr<MainWindow> start()
    {
        AppContext context;
        context.exeDir = program.exeDir.path();
        context.filesDir = data.path();
        context.libraryDirs = {program.exeDir.path(), data.path()};
        context.programFile = programExecutablePath();
        context.ui = &program.ui;
        context.clock = &program.clock;
        context.vault = program.vault.get();
        return startProgram(context);
    }
};

TEST_F(FilesElsewhere, FilesGoToTheFilesFolderAndTheLibraryIsFoundThere)
{
    // The library lies only in the second folder of the list, so the search has to go past the
    // empty exe folder.
    const QString library = data.filePath(BuildFlavor::current().libraryFiles.first());
    ASSERT_TRUE(QFile::copy(emulatorLibraryPath(), library));
    auto w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(program.ui.messages().isEmpty());
    EXPECT_TRUE(w->sat.loaded());
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("Parametros.xml"))));
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("ConfRede.xml"))));
    EXPECT_TRUE(entries(program.exeDir.path()).isEmpty());
}

TEST_F(FilesElsewhere, NoLibraryNamesTheFoldersLookedInOnASecondLine)
{
    const QString expected = QStringLiteral("Erro: DLL não foi encotrada.\nProcurada em: ") + program.exeDir.path()
                             + QStringLiteral(", ") + data.path();
    program.ui.expectMessage(expected);
    auto w = start();
    // Here start-up still returns a window, one that asks to end, whereas a library named by
    // option that fails to load gives nullptr.
    EXPECT_TRUE(w->terminateRequested());
    EXPECT_EQ(program.ui.messages(), QStringList{expected});
}

} // namespace
