/*
 * Checks the command line's texts and decisions in the test process itself, by calling the parsing
 * and help functions without starting the program. Expected help texts are put together from
 * shared pieces, and the refusals of the window's command line repeat the whole program help after
 * their message. Three parametrised suites feed rows to one test body apiece: help per command,
 * the outcome of the window's arguments, and the suggestion for a mistyped word. Two plain tests
 * fix the program help and the order and exact spelling of the command names.
 */
#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "tests/harness/QtPrinters.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

namespace {

// Whole help texts as scripts and users have read them: the table must print them byte for byte.

// After each command's own part, for the commands that need the activation code.
const QString kCodeFilePart = QString::fromUtf8(R"(  --codigo-arquivo ARQUIVO
                          lê o código de ativação da primeira linha de ARQUIVO (só do usuário: chmod 600)
O código de ativação vem da variável BREVANT_CODIGO_ATIVACAO, de --codigo-arquivo ou, num terminal,
de uma pergunta sem eco; nunca da linha de comando.
)");

// After the code's part, for the commands that change the device.
const QString kYesPart = QString::fromUtf8(R"(  --sim                   age sem perguntar (sem um terminal, o comando só age com ela)
Num terminal o comando pergunta antes de agir ("[s/N]"); sem terminal e sem --sim nada é enviado ao SAT.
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

// The pieces after a command's own text depend on what it does: consultar adds nothing, the other
// rows add kCodeFilePart, and bloquear and trocar_codigo add kYesPart after it. The test appends
// kCommonPart itself, so a row that included it would expect it twice.
struct HelpCase {
    std::string name;
    QString help; // without kCommonPart
};

// googletest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the whole row.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

// Carries no state: the row reaches the test through GetParam().
class CliHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(CliHelp, IsPrintedFromTheTableByteForByte)
{
    // A test's name cannot hold "-": "trocar_codigo" is `trocar-codigo`.
    const Command* command = findCommand(QString::fromStdString(GetParam().name).replace(QLatin1Char('_'), QLatin1Char('-')));
    // A name missing from the table gives a null pointer, which the next line dereferences, so the
    // test has to stop here.
    ASSERT_NE(command, nullptr);
    // Compares whole strings, so a changed space, line break or accent in the table fails as much
    // as a changed word.
    EXPECT_EQ(commandHelp(*command), GetParam().help + kCommonPart);
}

// verificar's limits line up further on, their names being longer.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliHelp,
    ::testing::Values(
        HelpCase{"consultar", QString::fromUtf8(R"(Uso: brevant consultar [--json] [opções]
Pergunta ao SAT se está em operação (ConsultarSAT) e mostra o código e a mensagem.
  --json                  um objeto JSON: saida, retorno, mensagem, sessao, codigoSefaz, mensagemSefaz
Saída 0 com 08000, 2 com outro código, 3 sem resposta.

)")},
        HelpCase{"status", QString::fromUtf8(R"(Uso: brevant status [--json] [opções]
Lista o status operacional do SAT (ConsultarStatusOperacional).
  --json                  um objeto JSON com os rótulos da lista como chaves
Saída 0 com 10000, 2 com outro código, 3 sem resposta legível.

)") + kCodeFilePart},
        HelpCase{"logs", QString::fromUtf8(R"(Uso: brevant logs [--superlog] [-o ARQUIVO] [--json] [opções]
Extrai o log do SAT (ExtrairLogs) para a saída padrão, em UTF-8.
  --superlog              só o último bloco SuperLog
  -o, --saida ARQUIVO     grava no ARQUIVO os bytes que a página de logs grava
  --json                  um objeto JSON: saida, retorno, mensagem, sessao, codigoSefaz, mensagemSefaz
Saída 0 com 15000, 2 com outro código, 3 sem resposta legível.

)") + kCodeFilePart},
        HelpCase{"sessao", QString::fromUtf8(R"(Uso: brevant sessao NUMERO [--cfe ARQUIVO] [--json] [opções]
Mostra a resposta guardada da sessão NUMERO (ConsultarNumeroSessao).
  --cfe ARQUIVO           grava o CF-e de uma venda emitida como o CFe.xml do programa
  --json                  um objeto JSON: saida, retorno, mensagem, sessao, codigoSefaz, mensagemSefaz
Saída 0 com a resposta guardada, 2 quando o SAT recusa a consulta, 3 sem resposta.

)") + kCodeFilePart},
        HelpCase{"bloquear", QString::fromUtf8(R"(Uso: brevant bloquear [--sim] [--json] [opções]
Bloqueia o SAT pelo contribuinte (BloquearSAT).
  --json                  um objeto JSON: saida, retorno, mensagem, sessao, codigoSefaz, mensagemSefaz
Saída 0 com 16000, 2 com outro código, 3 sem resposta ou sem confirmação.

)") + kCodeFilePart + kYesPart},
        HelpCase{"trocar_codigo", QString::fromUtf8(R"(Uso: brevant trocar-codigo [--emergencia] [--novo-codigo-arquivo ARQUIVO] [--sim] [--json] [opções]
Troca o código de ativação do SAT (TrocarCodigoDeAtivacao), autorizado pelo código atual
ou, com --emergencia, pelo código de emergência.
  --emergencia                    autoriza com o código de emergência (variável BREVANT_CODIGO_EMERGENCIA)
  --novo-codigo-arquivo ARQUIVO   lê o novo código da primeira linha de ARQUIVO (só do usuário: chmod 600); sem ela,
                                  da variável BREVANT_NOVO_CODIGO ou, num terminal, digitado duas vezes sem eco
  --json                          um objeto JSON: saida, retorno, mensagem, sessao, codigoSefaz, mensagemSefaz
Saída 0 com 18000, 2 com outro código, 3 sem resposta ou sem confirmação.

)") + kCodeFilePart + kYesPart},
        HelpCase{"verificar", QString::fromUtf8(R"(Uso: brevant verificar [limites] [--json] [opções]
Verifica o SAT para um sistema de monitoramento (ConsultarSAT e ConsultarStatusOperacional):
uma linha "SAT OK|WARNING|CRITICAL|UNKNOWN - ... | dados", saída 0, 1, 2 ou 3.
  --cert-aviso DIAS            WARNING com menos de DIAS dias até o certificado vencer (30)
  --cert-critico DIAS          CRITICAL com menos de DIAS dias (0: vencido)
  --comunicacao-aviso DIAS     WARNING sem comunicação com a SEFAZ há mais de DIAS dias (3)
  --comunicacao-critico DIAS   CRITICAL sem comunicação há mais de DIAS dias (7)
  --memoria-aviso PCT          WARNING com mais de PCT % da memória usada (80)
  --memoria-critico PCT        CRITICAL com mais de PCT % usada (95)
  --relogio-aviso SEGUNDOS     WARNING com o relógio do SAT mais de SEGUNDOS fora (300)
  --json                       um objeto JSON: saida, estado e a linha
Fora de operação ou bloqueado: CRITICAL.

)") + kCodeFilePart},
        HelpCase{"metricas", QString::fromUtf8(R"(Uso: brevant metricas [--json] [-o ARQUIVO] [opções]
Mede o SAT para o Prometheus (ConsultarSAT e ConsultarStatusOperacional): as métricas no
formato de texto do Prometheus, para o coletor textfile do node_exporter.
  --json                  as mesmas métricas num objeto JSON, com o motivo de uma falha nele
                          ("respondeu": 0, "motivo"), para o agente do Zabbix
  -o, --saida ARQUIVO     grava as métricas no ARQUIVO, trocado inteiro (um arquivo novo
                          renomeado sobre o antigo, como o coletor textfile pede)
Saída 0 com as respostas lidas, bloqueado ou não; 3 quando a verificação falha
(brevant_sat_respondeu 0, o motivo na saída de erro) ou a saída não pode ser gravada.

)") + kCodeFilePart}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// `brevant --help`, -h and `brevant ajuda`: the window's options and one line per command.
const QString kProgramHelp = QString::fromUtf8(R"(Uso: brevant [opções]
     brevant COMANDO [opções]
Sem comando, abre a janela. Um comando trabalha sem janela: num terminal, por SSH ou para um
sistema de monitoramento.

Opções:
  --biblioteca CAMINHO, --library CAMINHO
                          a biblioteca do fabricante do SAT neste caminho (sem ela: SAT_x64.DLL ou
                          SAT.DLL na pasta do programa ou na pasta de dados do usuário)
  --simulado              o SAT simulado que acompanha o programa
  -h, --help              mostra esta ajuda
  --version               mostra a versão

Comandos:
  consultar               pergunta ao SAT se está em operação
  status                  lista o status operacional do SAT
  logs                    extrai o log do SAT
  sessao                  mostra a resposta guardada de uma sessão
  verificar               verifica o SAT para um sistema de monitoramento
  metricas                escreve as métricas do SAT para o Prometheus
  ativar                  ativa o SAT para um contribuinte
  associar                associa a assinatura do aplicativo comercial
  rede                    configura a interface de rede do SAT
  bloquear                bloqueia o SAT
  desbloquear             desbloqueia o SAT
  desativar               pede a desativação do SAT
  atualizar               atualiza o software básico do SAT
  trocar-codigo           troca o código de ativação do SAT
  sessao-fiscal           mostra a resposta guardada da última sessão fiscal
  fim-a-fim               faz o teste fim-a-fim de ativação ou de produção

brevant COMANDO --help (ou brevant ajuda COMANDO) mostra as opções de cada comando.
)");

TEST(CliProgramHelp, NamesTheWindowsOptionsAndTheCommandsInOrder)
{
    // The listing is one string in table order, so a new command needs its line in kProgramHelp at
    // the same place.
    EXPECT_EQ(programHelp(), kProgramHelp);
}

// What the window's command line ends with, or that it goes on to the window.
struct WindowCase {
    // Becomes part of the test's name through the suite's name generator, so it holds letters,
    // digits and underscores only and must differ from row to row.
    std::string name;
    QStringList arguments; // after the program's name
    // True when the window should open. Those rows expect exit code 0, nothing on standard error
    // and an empty text.
    bool proceed;
    // 0 for help, version and going on to the window; 2 for a refused command line.
    int exitCode;
    // Refusals go to standard error, while a text the user asked for goes to standard output.
    bool toStdErr;
    // The complete text, final line break included; for a refusal it holds the message and the
    // program help.
    QString text;
    // Compared only when proceed is true, as is simulated; rows that end early leave both at their
    // defaults.
    QString library = {};
    bool simulated = false;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// Each row is parsed with a parser of its own, made in the test body, so no option carries over
// from one row to the next.
class WindowArguments : public ::testing::TestWithParam<WindowCase> {};

// One parse decides everything: the returned StartParse says whether to go on, with which exit
// code and with what text, while the parser object keeps the options for readStartOptions().
TEST_P(WindowArguments, EndWithTheProgramsHelpOrGoOnAsBefore)
{
    const WindowCase& c = GetParam();
    QCommandLineParser parser;
    // QCommandLineParser takes the first entry as the program's name and does not parse it, so a
    // name is put before the row's arguments.
    const StartParse parse = parseWindowArguments(parser, QStringList{QStringLiteral("/usr/bin/brevant")} + c.arguments);
    EXPECT_EQ(parse.proceed, c.proceed);
    EXPECT_EQ(parse.exitCode, c.exitCode);
    EXPECT_EQ(parse.toStdErr, c.toStdErr);
    EXPECT_EQ(parse.text, c.text);
    // The options are read from the same parser that parseWindowArguments() has filled, so this
    // has to follow it; after a refusal or a help text there is no window to use them.
    if (c.proceed) {
        EXPECT_EQ(readStartOptions(parser).library, c.library);
        EXPECT_EQ(readStartOptions(parser).simulated, c.simulated);
    }
}

// Given as --library=PATH it is expected back unchanged in the start options; given together with
// --simulado the command line is refused.
const QString kLib = QStringLiteral("/opt/fabricante/libsat.so");
// Builds the whole text of a refusal: the message lines, one empty line, then the program help.
// The caller's lines end with their own line break, so after "Argumento desconhecido: janela" and
// its break the added one yields the empty line before "Uso: brevant".
QString refusal(const char* lines)
{
    return QString::fromUtf8(lines) + QLatin1Char('\n') + kProgramHelp;
}

// Qt's own error lines are English here: the test loads no translation.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowArguments,
    ::testing::Values(
        WindowCase{"help", {"--help"}, false, 0, false, kProgramHelp},
        WindowCase{"help_short", {"-h"}, false, 0, false, kProgramHelp},
        WindowCase{"help_after_an_option", {"--simulado", "--help"}, false, 0, false, kProgramHelp},
        WindowCase{"ajuda", {"ajuda"}, false, 0, false, kProgramHelp},
        WindowCase{"ajuda_of_a_command", {"ajuda", "logs"}, false, 0, false, commandHelp(*findCommand("logs"))},
        WindowCase{"ajuda_of_a_mistyped_command", {"ajuda", "lgos"}, false, 2, true,
                   refusal("Comando desconhecido: lgos\nVocê quis dizer: logs?\n")},
        WindowCase{"ajuda_of_an_unknown_word", {"ajuda", "janela"}, false, 2, true,
                   refusal("Comando desconhecido: janela\n")},
        WindowCase{"ajuda_with_two_words", {"ajuda", "status", "json"}, false, 2, true,
                   refusal("Argumento desconhecido: json\n")},
        WindowCase{"ajuda_not_first", {"--simulado", "ajuda"}, false, 2, true,
                   refusal("Argumento desconhecido: ajuda\nUm comando vem logo depois de brevant: brevant ajuda\n")},
        WindowCase{"mistyped_command", {"statsu"}, false, 2, true,
                   refusal("Argumento desconhecido: statsu\nVocê quis dizer: status?\n")},
        WindowCase{"command_after_an_option", {"--simulado", "status"}, false, 2, true,
                   refusal("Argumento desconhecido: status\nUm comando vem logo depois de brevant: brevant status\n")},
        WindowCase{"far_word", {"janela"}, false, 2, true, refusal("Argumento desconhecido: janela\n")},
        WindowCase{"unknown_option", {"--desconhecida"}, false, 2, true, refusal("Unknown option 'desconhecida'.\n")},
        WindowCase{"missing_value", {"--biblioteca"}, false, 2, true, refusal("Missing value after '--biblioteca'.\n")},
        WindowCase{"both_devices", {"--simulado", "--biblioteca", kLib}, false, 2, true,
                   refusal("--biblioteca e --simulado não podem ser usadas juntas.\n")},
        WindowCase{"version", {"--version"}, false, 0, false, QStringLiteral("brevant 4.0.0.0\n")},
        WindowCase{"none", {}, true, 0, false, {}},
        WindowCase{"simulado", {"--simulado"}, true, 0, false, {}, {}, true},
        WindowCase{"library", {"--library=" + kLib}, true, 0, false, {}, kLib}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// The command a mistyped word most likely meant.
struct SuggestionCase {
    std::string name;
    // Passed on as typed, capitals and accents included: STATUS and sessão are expected to lead to
    // status and sessao.
    QString typed;
    QString meant; // empty: none is close
};
void PrintTo(const SuggestionCase& c, std::ostream* os) { *os << c.name; }

class Suggestion : public ::testing::TestWithParam<SuggestionCase> {};

// The suggestion is a single name or an empty string, so an ambiguous word and a far one look
// alike to the caller.
TEST_P(Suggestion, NamesTheClosestCommandOnlyWhenOneIsClose)
{
    EXPECT_EQ(closestCommand(GetParam().typed), GetParam().meant);
}

// The rows mark where closeness ends. Two slips still count in a long name: verifcra lacks an i
// and swaps the last two letters of verificar. In a short one they do not: lgo gets no answer. A
// beginning counts when it fits one command, as sta fits status; se fits sessao and sessao-fiscal
// and so names neither. ajuda can be suggested although the command table does not hold it.
INSTANTIATE_TEST_SUITE_P(
    Words, Suggestion,
    ::testing::Values(SuggestionCase{"swapped", "statsu", "status"}, SuggestionCase{"swapped_short", "lgos", "logs"},
                      SuggestionCase{"one_missing", "consultr", "consultar"},
                      SuggestionCase{"one_extra", "verificarr", "verificar"},
                      SuggestionCase{"one_wrong", "sessso", "sessao"}, SuggestionCase{"accented", "sessão", "sessao"},
                      SuggestionCase{"capitals", "STATUS", "status"}, SuggestionCase{"two_slips", "verifcra", "verificar"},
                      SuggestionCase{"ajuda_itself", "ajdua", "ajuda"},
                      SuggestionCase{"prefix", "sta", "status"}, SuggestionCase{"prefix_of_two_letters", "bl", "bloquear"},
                      SuggestionCase{"prefix_of_a_command_and_its_longer_kin", "se", ""},
                      SuggestionCase{"hyphenated", "trocar-cod", "trocar-codigo"},
                      SuggestionCase{"prefix_of_the_longest", "ver", "verificar"},
                      SuggestionCase{"prefix_of_two_commands", "s", ""},
                      SuggestionCase{"two_slips_in_a_short_name", "lgo", ""}, SuggestionCase{"far", "janela", ""},
                      SuggestionCase{"three_wrong", "sxxxus", ""}, SuggestionCase{"empty", "", ""},
                      SuggestionCase{"an_option", "--help", ""}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// Only these names run without a window; anything else is the window's.
TEST(CliProgramHelp, CommandsAreFoundByTheirExactName)
{
    // Collected in the table's own order, because the comparison below checks the sequence as well
    // as the names.
    QStringList names;
    for (const Command& command : commandTable())
        names << command.name;
    // The same sequence as the list in kProgramHelp; a command added, removed or moved has to
    // change in both.
    EXPECT_EQ(names, (QStringList{QStringLiteral("consultar"), QStringLiteral("status"), QStringLiteral("logs"),
                                  QStringLiteral("sessao"), QStringLiteral("verificar"),
                                  QStringLiteral("metricas"), QStringLiteral("ativar"), QStringLiteral("associar"),
                                  QStringLiteral("rede"), QStringLiteral("bloquear"), QStringLiteral("desbloquear"),
                                  QStringLiteral("desativar"), QStringLiteral("atualizar"),
                                  QStringLiteral("trocar-codigo"), QStringLiteral("sessao-fiscal"),
                                  QStringLiteral("fim-a-fim")}));
    // A lookup that matched loosely, say by beginning, could return sessao for sessao-fiscal;
    // comparing the found name rules that out.
    for (const QString& name : names)
        EXPECT_EQ(findCommand(name)->name, name);
    // The lookup is exact where closestCommand() is lenient: a capital, an accent or a trailing
    // space is enough to miss. The empty word, ajuda and --help miss too, so they are left to the
    // window's command line.
    for (const char* other : {"", "Status", "ajuda", "--help", "status ", "sessão"})
        EXPECT_EQ(findCommand(QString::fromUtf8(other)), nullptr) << other;
}

} // namespace
