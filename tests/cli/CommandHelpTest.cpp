#include "CommandTable.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Whole help texts as scripts and users have read them: the table must print them byte for byte.

// After each command's own part, for the commands that need the activation code.
const QString kCodigoPart = QString::fromUtf8(R"(  --codigo-arquivo ARQUIVO
                          lê o código de ativação da primeira linha de ARQUIVO (só do usuário: chmod 600)
O código de ativação vem da variável BREVANT_CODIGO_ATIVACAO, de --codigo-arquivo ou, num terminal,
de uma pergunta sem eco; nunca da linha de comando.
)");

// The end of every command's help.
const QString kCommonPart = QString::fromUtf8(R"(Opções comuns:
  --biblioteca CAMINHO, --library CAMINHO
                          a biblioteca do fabricante do SAT neste caminho (sem ela: SAT_x64.DLL ou
                          SAT.DLL na pasta do programa ou na pasta de dados do usuário)
  --simulado              o SAT simulado que acompanha o programa
  --espera SEGUNDOS       quanto esperar enquanto outro processo usa o SAT (padrão 30)
  -h, --help              mostra esta ajuda
  --version               mostra a versão
)");

struct HelpCase {
    std::string name;
    QString help; // without kCommonPart
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class CliHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(CliHelp, IsPrintedFromTheTableByteForByte)
{
    const Command* command = findCommand(QString::fromStdString(GetParam().name));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(commandHelp(*command), GetParam().help + kCommonPart);
}

// verificar's limits line up further on, their names being longer.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliHelp,
    ::testing::Values(
        HelpCase{"consultar", QString::fromUtf8(R"(Uso: brevant consultar [opções]
Pergunta ao SAT se está em operação (ConsultarSAT) e mostra o código e a mensagem.
Saída 0 com 08000, 2 com outro código, 3 sem resposta.

)")},
        HelpCase{"status", QString::fromUtf8(R"(Uso: brevant status [--json] [opções]
Lista o status operacional do SAT (ConsultarStatusOperacional).
  --json                  um objeto JSON com os rótulos da lista como chaves
Saída 0 com 10000, 2 com outro código, 3 sem resposta legível.

)") + kCodigoPart},
        HelpCase{"logs", QString::fromUtf8(R"(Uso: brevant logs [--superlog] [-o ARQUIVO] [opções]
Extrai o log do SAT (ExtrairLogs) para a saída padrão, em UTF-8.
  --superlog              só o último bloco SuperLog
  -o, --saida ARQUIVO     grava no ARQUIVO os bytes que a página de logs grava
Saída 0 com 15000, 2 com outro código, 3 sem resposta legível.

)") + kCodigoPart},
        HelpCase{"sessao", QString::fromUtf8(R"(Uso: brevant sessao NUMERO [--cfe ARQUIVO] [opções]
Mostra a resposta guardada da sessão NUMERO (ConsultarNumeroSessao).
  --cfe ARQUIVO           grava o CF-e de uma venda emitida como o CFe.xml do programa
Saída 0 com a resposta guardada, 2 quando o SAT recusa a consulta, 3 sem resposta.

)") + kCodigoPart},
        HelpCase{"verificar", QString::fromUtf8(R"(Uso: brevant verificar [limites] [opções]
Verifica o SAT para um sistema de monitoramento (ConsultarSAT e ConsultarStatusOperacional):
uma linha "SAT OK|WARNING|CRITICAL|UNKNOWN - ... | dados", saída 0, 1, 2 ou 3.
  --cert-aviso DIAS            WARNING com menos de DIAS dias até o certificado vencer (30)
  --cert-critico DIAS          CRITICAL com menos de DIAS dias (0: vencido)
  --comunicacao-aviso DIAS     WARNING sem comunicação com a SEFAZ há mais de DIAS dias (3)
  --comunicacao-critico DIAS   CRITICAL sem comunicação há mais de DIAS dias (7)
  --memoria-aviso PCT          WARNING com mais de PCT % da memória usada (80)
  --memoria-critico PCT        CRITICAL com mais de PCT % usada (95)
  --relogio-aviso SEGUNDOS     WARNING com o relógio do SAT mais de SEGUNDOS fora (300)
Fora de operação ou bloqueado: CRITICAL.

)") + kCodigoPart},
        HelpCase{"metricas", QString::fromUtf8(R"(Uso: brevant metricas [-o ARQUIVO] [opções]
Mede o SAT para o Prometheus (ConsultarSAT e ConsultarStatusOperacional): as métricas no
formato de texto do Prometheus, para o coletor textfile do node_exporter.
  -o, --saida ARQUIVO     grava as métricas no ARQUIVO, trocado inteiro (um arquivo novo
                          renomeado sobre o antigo, como o coletor textfile pede)
Saída 0 com as respostas lidas, bloqueado ou não; 3 quando a verificação falha
(brevant_sat_respondeu 0, o motivo na saída de erro) ou a saída não pode ser gravada.

)") + kCodigoPart}),
    [](const auto& info) { return info.param.name; });

TEST(CliProgramHelp, NamesTheCommandsInOrder)
{
    EXPECT_EQ(programHelp(), QStringLiteral("Uso: brevant [COMANDO [opções]]\n"
                                            "Sem comando, abre a janela. Comandos: consultar, status, logs, sessao, verificar, metricas.\n"
                                            "brevant COMANDO --help mostra as opções de cada um.\n"));
}

// Only these names run without a window; anything else is the window's.
TEST(CliProgramHelp, CommandsAreFoundByTheirExactName)
{
    QStringList names;
    for (const Command& command : commandTable())
        names << command.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("consultar"), QStringLiteral("status"), QStringLiteral("logs"),
                                  QStringLiteral("sessao"), QStringLiteral("verificar"),
                                  QStringLiteral("metricas")}));
    for (const QString& name : names)
        EXPECT_EQ(findCommand(name)->name, name);
    for (const char* other : {"", "Status", "ajuda", "--help", "status ", "sessão"})
        EXPECT_EQ(findCommand(QString::fromUtf8(other)), nullptr) << other;
}

} // namespace
