#include "CommandTable.h"

#include "Commands.h"

// Long texts are split where the help breaks its lines.

const CommandOption kEspera{{QStringLiteral("espera")}, QStringLiteral("SEGUNDOS"),
                            {QStringLiteral("quanto esperar enquanto outro processo usa o SAT (padrão 30)")}};

const QList<CommandOption> kCommonOptions = {
    {{QStringLiteral("biblioteca"), QStringLiteral("library")},
     QStringLiteral("CAMINHO"),
     {QStringLiteral("a biblioteca do fabricante do SAT neste caminho (sem ela: SAT_x64.DLL ou"),
      QStringLiteral("SAT.DLL na pasta do programa ou na pasta de dados do usuário)")}},
    {{QStringLiteral("simulado")}, QString(), {QStringLiteral("o SAT simulado que acompanha o programa")}},
    kEspera,
    {{QStringLiteral("h"), QStringLiteral("help")}, QString(), {QStringLiteral("mostra esta ajuda")}},
    {{QStringLiteral("version")}, QString(), {QStringLiteral("mostra a versão")}},
};

const CommandOption kCodigoArquivo{
    {QStringLiteral("codigo-arquivo")},
    QStringLiteral("ARQUIVO"),
    {QStringLiteral("lê o código de ativação da primeira linha de ARQUIVO (só do usuário: chmod 600)")}};
const QString kCodigoNote = QStringLiteral(
    "O código de ativação vem da variável BREVANT_CODIGO_ATIVACAO, de --codigo-arquivo ou, num terminal,\n"
    "de uma pergunta sem eco; nunca da linha de comando.\n");

const CommandOption kJson{{QStringLiteral("json")}, QString(),
                          {QStringLiteral("um objeto JSON com os rótulos da lista como chaves")}};
const CommandOption kSuperlog{{QStringLiteral("superlog")}, QString(), {QStringLiteral("só o último bloco SuperLog")}};
const CommandOption kSaidaArquivo{{QStringLiteral("o"), QStringLiteral("saida")},
                                  QStringLiteral("ARQUIVO"),
                                  {QStringLiteral("grava no ARQUIVO os bytes que a página de logs grava")}};
const CommandOption kCfe{{QStringLiteral("cfe")},
                         QStringLiteral("ARQUIVO"),
                         {QStringLiteral("grava o CF-e de uma venda emitida como o CFe.xml do programa")}};
const CommandOption kSaidaMetricas{{QStringLiteral("o"), QStringLiteral("saida")},
                                   QStringLiteral("ARQUIVO"),
                                   {QStringLiteral("grava as métricas no ARQUIVO, trocado inteiro (um arquivo novo"),
                                    QStringLiteral("renomeado sobre o antigo, como o coletor textfile pede)")}};
const CommandOption kJsonMetricas{{QStringLiteral("json")},
                                  QString(),
                                  {QStringLiteral("as mesmas métricas num objeto JSON, com o motivo de uma falha nele"),
                                   QStringLiteral("(\"respondeu\": 0, \"motivo\"), para o agente do Zabbix")}};

namespace {

LimitOption limit(const char* name, const char* valueName, const char* help, double Limites::*value)
{
    return {{{QString::fromUtf8(name)}, QString::fromUtf8(valueName), {QString::fromUtf8(help)}}, value};
}

} // namespace

const QList<LimitOption> kLimitOptions = {
    limit("cert-aviso", "DIAS", "WARNING com menos de DIAS dias até o certificado vencer (30)", &Limites::certAviso),
    limit("cert-critico", "DIAS", "CRITICAL com menos de DIAS dias (0: vencido)", &Limites::certCritico),
    limit("comunicacao-aviso", "DIAS", "WARNING sem comunicação com a SEFAZ há mais de DIAS dias (3)",
          &Limites::comunicacaoAviso),
    limit("comunicacao-critico", "DIAS", "CRITICAL sem comunicação há mais de DIAS dias (7)",
          &Limites::comunicacaoCritico),
    limit("memoria-aviso", "PCT", "WARNING com mais de PCT % da memória usada (80)", &Limites::memoriaAviso),
    limit("memoria-critico", "PCT", "CRITICAL com mais de PCT % usada (95)", &Limites::memoriaCritico),
    limit("relogio-aviso", "SEGUNDOS", "WARNING com o relógio do SAT mais de SEGUNDOS fora (300)",
          &Limites::relogioAviso),
};

namespace {

QList<CommandOption> limitOptions()
{
    QList<CommandOption> options;
    for (const LimitOption& l : kLimitOptions)
        options << l.option;
    return options;
}

} // namespace

const QList<Command>& commandTable()
{
    static const QList<Command> table = {
        {.name = QStringLiteral("consultar"),
         .brief = QStringLiteral("pergunta ao SAT se está em operação"),
         .usage = QStringLiteral("[opções]"),
         .summary = QStringLiteral("Pergunta ao SAT se está em operação (ConsultarSAT) e mostra o código e a mensagem.\n"),
         .outcome = QStringLiteral("Saída 0 com 08000, 2 com outro código, 3 sem resposta.\n"),
         .run = runConsultar},
        {.name = QStringLiteral("status"),
         .brief = QStringLiteral("lista o status operacional do SAT"),
         .usage = QStringLiteral("[--json] [opções]"),
         .summary = QStringLiteral("Lista o status operacional do SAT (ConsultarStatusOperacional).\n"),
         .options = {kJson},
         .outcome = QStringLiteral("Saída 0 com 10000, 2 com outro código, 3 sem resposta legível.\n"),
         .needsCode = true,
         .run = runStatus},
        {.name = QStringLiteral("logs"),
         .brief = QStringLiteral("extrai o log do SAT"),
         .usage = QStringLiteral("[--superlog] [-o ARQUIVO] [opções]"),
         .summary = QStringLiteral("Extrai o log do SAT (ExtrairLogs) para a saída padrão, em UTF-8.\n"),
         .options = {kSuperlog, kSaidaArquivo},
         .outcome = QStringLiteral("Saída 0 com 15000, 2 com outro código, 3 sem resposta legível.\n"),
         .needsCode = true,
         .run = runLogs},
        {.name = QStringLiteral("sessao"),
         .brief = QStringLiteral("mostra a resposta guardada de uma sessão"),
         .usage = QStringLiteral("NUMERO [--cfe ARQUIVO] [opções]"),
         .summary = QStringLiteral("Mostra a resposta guardada da sessão NUMERO (ConsultarNumeroSessao).\n"),
         .options = {kCfe},
         .outcome = QStringLiteral("Saída 0 com a resposta guardada, 2 quando o SAT recusa a consulta, 3 sem resposta.\n"),
         .needsCode = true,
         .takesArgument = true,
         .run = runSessao},
        {.name = QStringLiteral("verificar"),
         .brief = QStringLiteral("verifica o SAT para um sistema de monitoramento"),
         .usage = QStringLiteral("[limites] [opções]"),
         .summary = QStringLiteral(
             "Verifica o SAT para um sistema de monitoramento (ConsultarSAT e ConsultarStatusOperacional):\n"
             "uma linha \"SAT OK|WARNING|CRITICAL|UNKNOWN - ... | dados\", saída 0, 1, 2 ou 3.\n"),
         .options = limitOptions(),
         .outcome = QStringLiteral("Fora de operação ou bloqueado: CRITICAL.\n"),
         .needsCode = true,
         .monitoringLine = true,
         .run = runVerificar},
        {.name = QStringLiteral("metricas"),
         .brief = QStringLiteral("escreve as métricas do SAT para o Prometheus"),
         .usage = QStringLiteral("[--json] [-o ARQUIVO] [opções]"),
         .summary = QStringLiteral(
             "Mede o SAT para o Prometheus (ConsultarSAT e ConsultarStatusOperacional): as métricas no\n"
             "formato de texto do Prometheus, para o coletor textfile do node_exporter.\n"),
         .options = {kJsonMetricas, kSaidaMetricas},
         .outcome = QStringLiteral("Saída 0 com as respostas lidas, bloqueado ou não; 3 quando a verificação falha\n"
                                   "(brevant_sat_respondeu 0, o motivo na saída de erro) ou a saída não pode ser gravada.\n"),
         .needsCode = true,
         .run = runMetricas},
    };
    return table;
}

const Command* findCommand(const QString& name)
{
    for (const Command& command : commandTable())
        if (command.name == name)
            return &command;
    return nullptr;
}
