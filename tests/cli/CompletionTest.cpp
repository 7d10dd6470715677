/*
 * Drives the bash completion script in a real bash process and compares its replies with the
 * command table compiled into the test, so an option present in only one of the two makes a test
 * fail. The free complete() sets up by hand the variables bash would fill when Tab is pressed,
 * calls the completion function and reads back its candidates. The fixture's complete() adds the
 * test's own folder to that call. Replies come back sorted, so expected lists must be in the same
 * order, written that way or passed through sorted().
 */
#include "tests/cli/CliProgram.h"
#include "cli/CommandTable.h"
#include "tests/harness/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The package's bash completion, run in bash against the real program: `words` are the command
// line up to the word being completed (the last), the first the program itself. With
// `bashCompletion`, bash-completion's own helpers are loaded first, as in a user's shell.
QStringList complete(const CliFolder& folder, const QStringList& words, bool bashCompletion = false)
{
    QProcess bash;
    // After the two leading arguments are shifted away, "$@" is the program and the words, and
    // COMP_CWORD is the index of the last one: brevant logs -o rel gives four words and index 3.
    const QString script = QStringLiteral(R"(
        [ "$1" = 1 ] && source /usr/share/bash-completion/bash_completion
        source "$2"
        shift 2
        COMP_WORDS=("$@")
        COMP_CWORD=$(( $# - 1 ))
        _brevant
        printf '%s\n' "${COMPREPLY[@]}")");
    bash.setProcessEnvironment(folder.environment());
    // The "bash" after the script becomes $0, so the helpers flag lands in $1 and the completion
    // script's path in $2. The user's startup files are kept out.
    bash.start(QStringLiteral("bash"), QStringList{QStringLiteral("--norc"), QStringLiteral("--noprofile"),
                                                   QStringLiteral("-c"), script, QStringLiteral("bash"),
                                                   bashCompletion ? QStringLiteral("1") : QStringLiteral("0"),
                                                   QStringLiteral(BREVANT_COMPLETION_SCRIPT), folder.path(QStringLiteral("brevant"))}
                                           + words);
    // EXPECT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    // With no candidates printf still prints one empty line; skipping empty parts turns that into
    // an empty list.
    QStringList reply = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    reply.sort();
    return reply;
}

// Table names carry no dashes: a one-letter name gets one, as in -o, and a longer name two, as in
// --saida.
QStringList shown(const QList<CommandOption>& options)
{
    QStringList names;
    for (const CommandOption& option : options)
        for (const QString& name : option.names)
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return names;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class Completion : public ::testing::Test {
protected:
    QStringList complete(const QStringList& words, bool bashCompletion = false)
    {
        // The :: is needed, as the member hides the free function of the same name.
        return ::complete(folder, words, bashCompletion);
    }
    CliFolder folder;
};

TEST_F(Completion, TheFirstWordIsACommand)
{
    EXPECT_EQ(complete({QStringLiteral("sta")}), QStringList{QStringLiteral("status")});
    EXPECT_EQ(complete({QStringLiteral("s")}),
              (QStringList{QStringLiteral("sessao"), QStringLiteral("sessao-fiscal"), QStringLiteral("status")}));
    // Every command of the table, and the word that asks for help.
    QStringList all{QStringLiteral("ajuda")};
    for (const Command& command : commandTable())
        all << command.name;
    // An empty last word is the cursor after a space, so every candidate must be offered.
    EXPECT_EQ(complete({QString()}), sorted(all));
    all.removeOne(QStringLiteral("ajuda"));
    EXPECT_EQ(complete({QStringLiteral("ajuda"), QString()}), sorted(all));
    EXPECT_EQ(complete({QStringLiteral("x")}), QStringList());
}

TEST_F(Completion, EachCommandCompletesExactlyItsOptions)
{
    for (const Command& command : commandTable()) {
        // The sum is a new list, so the additions below leave the table untouched.
        QList<CommandOption> options = command.options + kCommonOptions;
        if (command.needsCode)
            options << kCodeFile;
        if (command.changesDevice)
            options << kYes;
        EXPECT_EQ(complete({command.name, QStringLiteral("-")}), sorted(shown(options))) << command.name.toStdString();
    }
    EXPECT_EQ(complete({QStringLiteral("verificar"), QStringLiteral("--json"), QStringLiteral("--cert-")}),
              (QStringList{QStringLiteral("--cert-aviso"), QStringLiteral("--cert-critico")}));
}

TEST_F(Completion, WithoutACommandTheWindowsOptions)
{
    QList<CommandOption> window = kCommonOptions;
    // The wait option must not be offered without a command; it is recognised by its list of
    // names.
    window.removeIf([](const CommandOption& o) { return o.names == kWait.names; });
    EXPECT_EQ(complete({QStringLiteral("-")}), sorted(shown(window)));
    EXPECT_EQ(complete({QStringLiteral("--simulado"), QStringLiteral("--b")}), QStringList{QStringLiteral("--biblioteca")});
}

TEST_F(Completion, AnOptionThatTakesAFileCompletesFileNamesAndANumberNothing)
{
    QTemporaryDir dir;
    // Opening for writing creates the empty file. The second file, outro.txt, shows that
    // candidates are filtered by the typed prefix.
    QFile(dir.filePath(QStringLiteral("relatorio.txt"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("outro.txt"))).open(QIODevice::WriteOnly);
    const QString typed = dir.filePath(QStringLiteral("rel"));
    const QStringList report{dir.filePath(QStringLiteral("relatorio.txt"))};
    for (const bool helpers : {false, true}) {
        SCOPED_TRACE(helpers ? "with bash-completion's helpers" : "alone");
        EXPECT_EQ(complete({QStringLiteral("logs"), QStringLiteral("-o"), typed}, helpers), report);
        // Bash splits words at "=", so --saida=rel reaches the completion as three words.
        EXPECT_EQ(complete({QStringLiteral("logs"), QStringLiteral("--saida"), QStringLiteral("="), typed}, helpers), report);
        EXPECT_EQ(complete({QStringLiteral("sessao"), QStringLiteral("12"), QStringLiteral("--cfe"), typed}, helpers), report);
        EXPECT_EQ(complete({QStringLiteral("status"), QStringLiteral("--codigo-arquivo"), typed}, helpers), report);
        EXPECT_EQ(complete({QStringLiteral("--biblioteca"), typed}, helpers), report);
        EXPECT_EQ(complete({QStringLiteral("consultar"), QStringLiteral("--library"), typed}, helpers), report);
        // An empty word would match any file name, so an empty reply shows that none are offered
        // for a number.
        EXPECT_EQ(complete({QStringLiteral("status"), QStringLiteral("--espera"), QString()}, helpers), QStringList());
        EXPECT_EQ(complete({QStringLiteral("verificar"), QStringLiteral("--cert-aviso"), QString()}, helpers),
                  QStringList());
    }
}

} // namespace
