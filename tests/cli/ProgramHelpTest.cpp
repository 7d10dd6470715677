#include "CliProgram.h"
#include "CommandTable.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The real program without a command, on a bare terminal: no display is opened for any of these.
TEST(ProgramHelp, HelpAjudaAndMistakesOfTheRealProgram)
{
    CliFolder folder;
    for (const char* asked : {"--help", "-h", "ajuda"}) {
        const Execucao help = folder.run({QString::fromUtf8(asked)});
        EXPECT_EQ(help.codigo, 0) << asked;
        EXPECT_EQ(help.texto(), programHelp()) << asked;
        EXPECT_TRUE(help.erro.isEmpty()) << asked;
    }
    const Execucao typo = folder.run({QStringLiteral("statsu")});
    EXPECT_EQ(typo.codigo, 2);
    EXPECT_TRUE(typo.saida.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(typo.erro).startsWith(QStringLiteral("Argumento desconhecido: statsu\nVocê quis dizer: status?\n\nUso:")))
        << typo.erro.toStdString();
    // Qt's own error line comes in Portuguese too, the window's translations being loaded first.
    const Execucao option = folder.run({QStringLiteral("--desconhecida")});
    EXPECT_EQ(option.codigo, 2);
    EXPECT_TRUE(QString::fromUtf8(option.erro).startsWith(QStringLiteral("Opção desconhecida 'desconhecida'.\n\nUso:")))
        << option.erro.toStdString();
    // And a command's.
    const Execucao commandOption = folder.run({QStringLiteral("status"), QStringLiteral("--desconhecida")});
    EXPECT_EQ(commandOption.codigo, 3);
    EXPECT_EQ(QString::fromUtf8(commandOption.erro),
              QStringLiteral("Opção desconhecida 'desconhecida'. (brevant status --help mostra as opções)\n"));
}

} // namespace
