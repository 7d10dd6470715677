#include "tests/cli/CliProgram.h"
#include "cli/CommandTable.h"
#include "tests/harness/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The real program without a command, on a bare terminal: no display is opened for any of these.
TEST(ProgramHelp, HelpAndMistakesOfTheRealProgram)
{
    CliFolder folder;
    for (const char* asked : {"--help", "-h", "ajuda"}) {
        const ProgramRun help = folder.run({QString::fromUtf8(asked)});
        EXPECT_EQ(help.code, 0) << asked;
        EXPECT_EQ(help.outText(), programHelp()) << asked;
        EXPECT_TRUE(help.err.isEmpty()) << asked;
    }
    const ProgramRun typo = folder.run({QStringLiteral("statsu")});
    EXPECT_EQ(typo.code, 2);
    EXPECT_TRUE(typo.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(typo.err).startsWith(QStringLiteral("Argumento desconhecido: statsu\nVocê quis dizer: status?\n\nUso:")))
        << typo.err.toStdString();
    // Qt's own error line comes in Portuguese too, the window's translations being loaded first.
    const ProgramRun option = folder.run({QStringLiteral("--desconhecida")});
    EXPECT_EQ(option.code, 2);
    EXPECT_TRUE(QString::fromUtf8(option.err).startsWith(QStringLiteral("Opção desconhecida 'desconhecida'.\n\nUso:")))
        << option.err.toStdString();
    // And a command's.
    const ProgramRun commandOption = folder.run({QStringLiteral("status"), QStringLiteral("--desconhecida")});
    EXPECT_EQ(commandOption.code, 3);
    EXPECT_EQ(QString::fromUtf8(commandOption.err),
              QStringLiteral("Opção desconhecida 'desconhecida'. (brevant status --help mostra as opções)\n"));
}

} // namespace
