/*
 * Checks the steps from the command line to the device library that a front end will load. Options
 * are registered on a parser, parsed, and read back only if the parse says to proceed. The
 * program's folders are chosen from the exe folder, the data folder and whether the first is
 * writable, then prepared on disk. The chosen options and folders together decide the library
 * path. Some tests change environment variables, which belong to the whole process, so a guard
 * puts them back.
 */
#include "satlib/LibraryLocation.h"
#include "store/ProgramFolders.h"
#include "satlib/StartOptions.h"

#include "tests/store/StoreTestSupport.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// ---- the options every front end takes

struct OptionsCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    QStringList arguments; // after the program's name
    bool proceed;
    // 0 when the program goes on and also when help or version ends it; 2 when the command line is
    // refused.
    int exitCode;
    bool toStdErr;
    const char* textHas; // a piece the printed text must hold
    // This and simulated are compared only in rows that proceed; the other rows leave them at
    // their defaults.
    QString library;
    bool simulated;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class StartOptionsTable : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(StartOptionsTable, ParsesOrEndsWithTheRightCodeAndText)
{
    const OptionsCase& c = GetParam();
    QCommandLineParser parser;
    addStartOptions(parser);
    // The first item of the list takes the place of the program's name, so the row's own arguments
    // begin at the second.
    const StartParse parse =
        parseStartOptions(parser, QStringList{QStringLiteral("brevant")} + c.arguments, QStringLiteral("brevant"));
    EXPECT_EQ(parse.proceed, c.proceed);
    EXPECT_EQ(parse.exitCode, c.exitCode);
    EXPECT_EQ(parse.toStdErr, c.toStdErr);
    EXPECT_TRUE(parse.text.contains(QString::fromUtf8(c.textHas))) << parse.text.toStdString();
    if (c.proceed) {
        const StartOptions options = readStartOptions(parser);
        EXPECT_EQ(options.library, c.library);
        EXPECT_EQ(options.simulated, c.simulated);
    } else if (c.exitCode == 2) {
        // A refused command line always shows how to write a good one.
        EXPECT_TRUE(parse.text.contains(QStringLiteral("--biblioteca"))) << parse.text.toStdString();
    }
}

// Nothing here creates this file: the tests only compare the path as text.
const QString kLib = QStringLiteral("/opt/fabricante/libsat.so");

// The rows form three groups: those that proceed, those that end well with help or the version,
// and those refused with code 2 on the error stream. Both --biblioteca and --library fill the same
// field. A missing value and an empty one are separate cases: in the first the parser finds no
// argument left, in the second it gets one of zero length.
INSTANTIATE_TEST_SUITE_P(
    Start, StartOptionsTable,
    ::testing::Values(
        OptionsCase{"none", {}, true, 0, false, "", {}, false},
        OptionsCase{"biblioteca", {"--biblioteca", kLib}, true, 0, false, "", kLib, false},
        OptionsCase{"library_with_equals", {"--library=" + kLib}, true, 0, false, "", kLib, false},
        OptionsCase{"simulado", {"--simulado"}, true, 0, false, "", {}, true},
        OptionsCase{"help", {"--help"}, false, 0, false, "--simulado", {}, false},
        OptionsCase{"help_short", {"-h"}, false, 0, false, "--library", {}, false},
        OptionsCase{"help_wins_over_a_library", {"--biblioteca", kLib, "--help"}, false, 0, false, "--version", {},
                    false},
        OptionsCase{"version", {"--version"}, false, 0, false, "brevant 4.0.0.0\n", {}, false},
        OptionsCase{"unknown_option", {"--desconhecida"}, false, 2, true, "desconhecida", {}, false},
        OptionsCase{"missing_value", {"--biblioteca"}, false, 2, true, "biblioteca", {}, false},
        OptionsCase{"empty_value", {"--biblioteca="}, false, 2, true, "precisa do caminho", {}, false},
        OptionsCase{"both_devices", {"--simulado", "--biblioteca", kLib}, false, 2, true, "juntas", {}, false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(StartOptions, AFrontEndAddsItsOwnOptionsToTheSameParser)
{
    QCommandLineParser parser;
    addStartOptions(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("x")));
    // Neither --json nor --simulado takes a value. If --json did, it would swallow --simulado, and
    // if --simulado did, status would no longer be left as a positional argument.
    const StartParse parse = parseStartOptions(
        parser, {QStringLiteral("cli"), QStringLiteral("--json"), QStringLiteral("--simulado"), QStringLiteral("status")},
        QStringLiteral("cli"));
    ASSERT_TRUE(parse.proceed);
    EXPECT_TRUE(parser.isSet(QStringLiteral("json")));
    EXPECT_TRUE(readStartOptions(parser).simulated);
    EXPECT_EQ(parser.positionalArguments(), QStringList{QStringLiteral("status")});
}

// ---- the folder for the program's files

TEST(ProgramFolders, AWritableExeFolderKeepsEverythingThereAndAnotherSendsFilesToTheDataFolder)
{
    // These folders need not exist, because the third argument below states whether the exe folder
    // is writable instead of having the disk asked.
    const QString exe = QStringLiteral("/usr/lib/brevant");
    const QString data = QStringLiteral("/home/ana/.local/share/brevant");

    const ProgramFolders portable = chooseProgramFolders(exe, data, true);
    EXPECT_EQ(portable.exeDir, exe);
    EXPECT_EQ(portable.filesDir, exe);
    // Listed once, since the program and its files share one folder here.
    EXPECT_EQ(portable.libraryDirs, QStringList{exe});

    const ProgramFolders installed = chooseProgramFolders(exe, data, false);
    EXPECT_EQ(installed.exeDir, exe);
    EXPECT_EQ(installed.filesDir, data);
    // The comparison includes the order: the program's own folder comes before the data folder.
    EXPECT_EQ(installed.libraryDirs, (QStringList{exe, data}));
}

TEST(ProgramFolders, AskingTheSystemFindsATemporaryFolderWritable)
{
    QTemporaryDir exe;
    // Without the third argument the function has to find out for itself whether the folder is
    // writable, so this test needs a real one.
    const ProgramFolders folders = chooseProgramFolders(exe.path(), QStringLiteral("/nowhere/brevant"));
    EXPECT_EQ(folders.filesDir, QDir::cleanPath(exe.path()));
}

// Saves one environment variable and restores it at the end of the scope, even when a failed
// assertion leaves the test early. Create it before the first change to the variable, or it will
// save the changed value.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvironmentGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Keeps the pointer, not a copy, so the name must outlive the guard; the string literals used
    // here do.
    const char* name_;
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // this flag is what tells the destructor to unset or to write back.
    bool had_;
    QByteArray old_;
};

TEST(ProgramFolders, TheUserDataFolderFollowsXdgDataHomeOnlyWhenAbsolute)
{
    EnvironmentGuard xdg("XDG_DATA_HOME");
    EnvironmentGuard home("HOME");
    qputenv("HOME", "/home/ana");
    qputenv("XDG_DATA_HOME", "/dados/ana");
    EXPECT_EQ(userDataDir(), QStringLiteral("/dados/ana/brevant"));
    // A relative value is ignored, as the XDG base directory specification requires, and the
    // result falls back to .local/share under HOME, just as when the variable is unset.
    qputenv("XDG_DATA_HOME", "relativo/dados");
    EXPECT_EQ(userDataDir(), QStringLiteral("/home/ana/.local/share/brevant"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userDataDir(), QStringLiteral("/home/ana/.local/share/brevant"));
}

// Lays out a program folder that exists and a data folder that does not. The members are
// initialised in the order they are declared, so root must stay above the two paths built from it.
class PrepareFolders : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString exe = root.filePath(QStringLiteral("programa"));
    QString data = root.filePath(QStringLiteral("home/.local/share/brevant"));
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs without the
    // program folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(exe)); }
    // Passing false forces the separate data folder, although the temporary exe folder is in fact
    // writable.
    ProgramFolders installed() const { return chooseProgramFolders(exe, data, false); }
};

TEST_F(PrepareFolders, CreatesTheDataFolderAndCopiesTheAdministratorsParametersOnce)
{
    ASSERT_TRUE(writeBytes(exe + QStringLiteral("/Parametros.xml"), "administrador"));
    QString error;
    ASSERT_TRUE(prepareProgramFolders(installed(), &error)) << error.toStdString();
    EXPECT_EQ(readBytes(data + QStringLiteral("/Parametros.xml")), QByteArray("administrador"));

    // The user's own file is never replaced by the administrator's, old or new.
    ASSERT_TRUE(writeBytes(data + QStringLiteral("/Parametros.xml"), "do usuário"));
    // Both copies now differ from the first run, so a second copy in the next call would show up
    // as the administrator's new text.
    ASSERT_TRUE(writeBytes(exe + QStringLiteral("/Parametros.xml"), "administrador, novo"));
    ASSERT_TRUE(prepareProgramFolders(installed(), &error)) << error.toStdString();
    EXPECT_EQ(readBytes(data + QStringLiteral("/Parametros.xml")), QByteArray("do usuário"));
    // Listing hidden files as well would reveal a temporary file left over from the copying.
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Parametros.xml")});
}

TEST_F(PrepareFolders, WithoutAdministratorsParametersTheFolderStaysEmpty)
{
    QString error;
    ASSERT_TRUE(prepareProgramFolders(installed(), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(data).isDir());
    // With no file to copy, preparing still succeeds and creates the folder, but puts nothing in
    // it.
    EXPECT_TRUE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(PrepareFolders, ADataFolderThatCannotBeMadeIsReportedAndNothingIsTouched)
{
    // A file where a folder of the path must go: no user, root included, can make it.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    ASSERT_TRUE(writeBytes(root.filePath(QStringLiteral("home/.local")), "um arquivo"));
    ASSERT_TRUE(writeBytes(exe + QStringLiteral("/Parametros.xml"), "administrador"));
    QString error;
    EXPECT_FALSE(prepareProgramFolders(installed(), &error));
    // Only the start of the message is fixed; whatever follows the quoted path is not checked.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Não foi possível criar a pasta dos arquivos do programa \"") + data
                                 + QStringLiteral("\"")))
        << error.toStdString();
    EXPECT_EQ(readBytes(root.filePath(QStringLiteral("home/.local"))), QByteArray("um arquivo"));
    // The program folder must hold the administrator's file and nothing else after the failure.
    EXPECT_EQ(QDir(exe).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Parametros.xml")});
}

TEST_F(PrepareFolders, APortableFolderIsLeftAsItIs)
{
    QString error;
    EXPECT_TRUE(prepareProgramFolders(chooseProgramFolders(exe, data, true), &error));
    // home is the topmost missing folder on the way to data, so its absence shows that no part of
    // that path was made.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("home"))));
    EXPECT_TRUE(QDir(exe).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(LibraryLocation, TheSimulatedDeviceComesWithTheProgramAndExplicitLibraryWinsOverTheSearch)
{
    const ProgramFolders folders = chooseProgramFolders(QStringLiteral("/usr/lib/brevant"), QStringLiteral("/d"), false);
    const QStringList names{QStringLiteral("SAT.DLL")};
    StartOptions simulated;
    simulated.simulated = true;
    // The path is built from the exe folder, /usr/lib/brevant, and neither the data folder nor the
    // names searched for appear in it.
    EXPECT_EQ(libraryToLoad(simulated, folders, names).path,
              QStringLiteral("/usr/lib/brevant/emulator/libsat_emulator.so"));
    StartOptions chosen;
    chosen.library = kLib;
    EXPECT_EQ(libraryToLoad(chosen, folders, names).path, kLib);
    // With neither option set, the search runs through the folders. It ends with an empty path
    // when none of them holds SAT.DLL, and searched then lists where it looked, in order.
    const LibraryLocation searched = libraryToLoad(StartOptions{}, folders, names);
    EXPECT_TRUE(searched.path.isEmpty());
    EXPECT_EQ(searched.searched, (QStringList{QStringLiteral("/usr/lib/brevant"), QStringLiteral("/d")}));
}

} // namespace
