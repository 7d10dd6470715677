#include "tests/cli/CliProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Without a command the program opens the window from the library beside it, loaded by its full
// path from the program's own folder with the start options it read; a library of that name
// anywhere else (the system's search path included) is never taken.
namespace {

const QString kWindowName = QFileInfo(QStringLiteral(BREVANT_WINDOW_FILE)).fileName();

struct WindowCase {
    const char* name;
    const char* beside;    // what lies beside the program under the window library's name
    bool onSearchPath;     // a good window library in a folder of LD_LIBRARY_PATH
    QStringList args;
    int exit;
    const char* out;       // standard output starts with this
    const char* err;       // standard error holds this (%1: the expected library's full path)
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowLibrary : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowLibrary, IsTakenFromTheProgramsFolderOnly)
{
    const WindowCase& c = GetParam();
    CliFolder folder;
    const QString expected = folder.path(kWindowName);
    if (QByteArray(c.beside) == "fake") {
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_WINDOW_PATH), expected));
    } else if (QByteArray(c.beside) == "other") {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPY_SAT_PATH), expected));
    }
    QTemporaryDir elsewhere;
    QProcessEnvironment env = folder.environment();
    if (c.onSearchPath) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_WINDOW_PATH), QDir(elsewhere.path()).filePath(kWindowName)));
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), elsewhere.path());
    }
    const std::unique_ptr<QProcess> process = folder.start(c.args, env);
    const ProgramRun e = CliFolder::wait(*process);
    ASSERT_TRUE(e.exited) << e.err.toStdString();
    EXPECT_EQ(e.code, c.exit) << e.err.toStdString();
    EXPECT_TRUE(e.out.startsWith(c.out)) << e.out.toStdString();
    const QString err = QString::fromUtf8(c.err).replace(QLatin1String("%1"), expected);
    EXPECT_TRUE(QString::fromUtf8(e.err).contains(err)) << e.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Start, WindowLibrary,
    testing::Values(
        WindowCase{"Beside", "fake", false, {}, 7, "janela: simulado=0 biblioteca= argumentos=1 primeiro=", ""},
        WindowCase{"BesideWithSimulado", "fake", false, {QStringLiteral("--simulado")}, 7,
                   "janela: simulado=1 biblioteca= argumentos=2", ""},
        WindowCase{"BesideWithBiblioteca", "fake", false, {QStringLiteral("--biblioteca"), QStringLiteral("/opt/x/libsat.so")}, 7,
                   "janela: simulado=0 biblioteca=/opt/x/libsat.so argumentos=3", ""},
        WindowCase{"MissingAndOnTheSearchPath", "", true, {}, 1, "",
                   "Não foi possível abrir a janela do programa: %1 ("},
        WindowCase{"BesideWithoutTheEntry", "other", false, {}, 1, "",
                   "Não foi possível abrir a janela do programa: %1 (sem a função brevant_window_main)"},
        // Options are read before the window's library is looked for.
        WindowCase{"HelpNeedsNoWindow", "", false, {QStringLiteral("--help")}, 0, "", ""}),
    [](const testing::TestParamInfo<WindowCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
