/*
 * Holds the options and commands of the program as data, which the parser, the help and the name
 * guessing all read. The constants describe single options, the two lists of network texts and
 * limits tie an option to the field it sets, and commandTable() joins them into commands with
 * their texts, flags and functions. The constants are built in the order they stand in, so one
 * that is copied into a list must come before it. commandTable() copies them on its first call,
 * which therefore must not happen before they are built.
 */
#include "cli/CommandTable.h"

#include "cli/Commands.h"
#include "cli/Operations.h"

// Long texts are split where the help breaks its lines.

const CommandOption kWait{{QStringLiteral("espera")}, QStringLiteral("SEGUNDOS"),
                            {QStringLiteral("quanto esperar enquanto outro processo usa o SAT (padrão 30)")}};

// Read by the help texts, in this order. What the parser accepts comes from addStartOptions() and,
// for kWait, from runCommandLine(), so a name changed here must change there too. kWait is copied
// into the list and has to be defined above it.
const QList<CommandOption> kCommonOptions = {
    {{QStringLiteral("biblioteca"), QStringLiteral("library")},
     QStringLiteral("CAMINHO"),
     {QStringLiteral("a biblioteca do fabricante do SAT neste caminho (sem ela: SAT_x64.DLL ou"),
      QStringLiteral("SAT.DLL na pasta do programa ou na pasta de dados do usuário)")}},
    {{QStringLiteral("simulado")}, QString(), {QStringLiteral("o SAT simulado que acompanha o programa")}},
    kWait,
    {{QStringLiteral("h"), QStringLiteral("help")}, QString(), {QStringLiteral("mostra esta ajuda")}},
    {{QStringLiteral("version")}, QString(), {QStringLiteral("mostra a versão")}},
};

// Shown and accepted for each command with needsCode set. It must not stand in a command's own
// options as well, because the parser refuses a second option of the same name and the help would
// show it twice.
const CommandOption kCodeFile{
    {QStringLiteral("codigo-arquivo")},
    QStringLiteral("ARQUIVO"),
    {QStringLiteral("lê o código de ativação da primeira linha de ARQUIVO (só do usuário: chmod 600)")}};
// Follows the option's lines in commandHelp(), which adds nothing after it, so the text must end
// with its own line break. The variable is spelled out here and has to stay the same as
// kActivationCodeVariable.
const QString kCodeNote = QStringLiteral(
    "O código de ativação vem da variável BREVANT_CODIGO_ATIVACAO, de --codigo-arquivo ou, num terminal,\n"
    "de uma pergunta sem eco; nunca da linha de comando.\n");

// Goes with changesDevice as kCodeFile goes with needsCode, so it is not listed in a command's own
// options either.
const CommandOption kYes{{QStringLiteral("sim")}, QString(),
                         {QStringLiteral("age sem perguntar (sem um terminal, o comando só age com ela)")}};
// Ends with a line break for the same reason as kCodeNote: the heading of the common options comes
// straight after it.
const QString kYesNote = QStringLiteral(
    "Num terminal o comando pergunta antes de agir (\"[s/N]\"); sem terminal e sem --sim nada é enviado ao SAT.\n");

// One of four constants for --json, whose help tells what the object holds for that kind of
// command. They share the name, so a command can list only one of them. This one fits the commands
// that show a single answer of the device.
const CommandOption kJsonAnswer{
    {QStringLiteral("json")},
    QString(),
    {QStringLiteral("um objeto JSON: saida, retorno, mensagem, sessao, codigoSefaz, mensagemSefaz")}};
// A switch without a value, so that the emergency code itself cannot be typed where the process
// list and the shell's history would show it.
const CommandOption kEmergency{{QStringLiteral("emergencia")}, QString(),
                                {QStringLiteral("autoriza com o código de emergência (variável BREVANT_CODIGO_EMERGENCIA)")}};
// Its 31 characters with the indent are the widest names of trocar-codigo and push that command's
// help to column 34. The two texts are two lines of help, the second under the first.
const CommandOption kNewCodeFile{
    {QStringLiteral("novo-codigo-arquivo")},
    QStringLiteral("ARQUIVO"),
    {QStringLiteral("lê o novo código da primeira linha de ARQUIVO (só do usuário: chmod 600); sem ela,"),
     QStringLiteral("da variável BREVANT_NOVO_CODIGO ou, num terminal, digitado duas vezes sem eco")}};
// The default is only told to the user: parserOption() hands the parser the names and the value's
// name, no default value. When the option is absent the command itself has to turn to the stored
// CNPJ. Shared by ativar, associar and fim-a-fim.
const CommandOption kCnpj{{QStringLiteral("cnpj")}, QStringLiteral("CNPJ"),
                          {QStringLiteral("CNPJ do contribuinte, 14 dígitos (padrão: o guardado)")}};
const CommandOption kCnpjSh{{QStringLiteral("cnpj-sh")}, QStringLiteral("CNPJ"),
                            {QStringLiteral("CNPJ da software house, 14 dígitos (padrão: o guardado)")}};
// Unlike the other taxpayer data of fim-a-fim, its help promises no stored value to fall back on.
const CommandOption kIe{{QStringLiteral("ie")}, QStringLiteral("IE"), {QStringLiteral("IE do contribuinte")}};
// The usage line of associar shows this and kSignatureFile as alternatives, but the parser accepts
// both together, so a choice between them can only be made by the command.
const CommandOption kSignature{{QStringLiteral("assinatura")}, QStringLiteral("TEXTO"),
                                {QStringLiteral("assinatura do aplicativo comercial (padrão: a guardada)")}};
// For a signature broken over several lines: the help promises to join them, where the files that
// hold a code give their first line only.
const CommandOption kSignatureFile{{QStringLiteral("assinatura-arquivo")}, QStringLiteral("ARQUIVO"),
                                       {QStringLiteral("lê a assinatura de ARQUIVO, as linhas juntadas")}};
// Has the same name as kCfe but its own text, because the receipt here comes from the test sale. A
// command lists one of the two, never both.
const CommandOption kTestCfe{{QStringLiteral("cfe")},
                              QStringLiteral("ARQUIVO"),
                              {QStringLiteral("grava o CF-e devolvido como o CFe.xml do programa")}};

const CommandOption kUf{{QStringLiteral("uf")}, QStringLiteral("UF"),
                        {QStringLiteral("UF do contribuinte, letras ou código (padrão: a guardada)")}};
const CommandOption kInterfaceType{{QStringLiteral("tipo-inter")}, QStringLiteral("ETHE"), {QStringLiteral("tipo de rede: ETHE")}};
// The value's name spells out the choices, so the help shows "--tipo-lan DHCP|IPFIX". It is only
// text: the parser lets any value through.
const CommandOption kLanType{{QStringLiteral("tipo-lan")}, QStringLiteral("DHCP|IPFIX"),
                             {QStringLiteral("endereço por DHCP ou fixo (IPFIX)")}};
// Stands apart from kNetworkTexts because it is a mode and not free text; networkOptions() puts it
// in its place among them.
const CommandOption kProxy{{QStringLiteral("proxy")}, QStringLiteral("MODO"),
                           {QStringLiteral("0 nenhum, 1 com configuração, 2 transparente")}};
// Takes no value on purpose. The parser refuses "--proxy-senha=abc", and in "--proxy-senha abc"
// the second word becomes a loose argument, which runCommandLine() refuses for rede. A password
// given this way never reaches the device.
const CommandOption kProxyPassword{{QStringLiteral("proxy-senha")}, QString(),
                                {QStringLiteral("pergunta a senha do proxy no terminal, sem eco e duas vezes")}};
// With 31 characters it sets the help column of rede to 34. It is the way to give the password
// where there is no terminal to ask on.
const CommandOption kProxyPasswordFile{
    {QStringLiteral("proxy-senha-arquivo")},
    QStringLiteral("ARQUIVO"),
    {QStringLiteral("lê a senha do proxy da primeira linha de ARQUIVO (só do usuário: chmod 600);"),
     QStringLiteral("ou da variável BREVANT_SENHA_PROXY")}};
// Lets the user look at the document first; the help promises that passwords are hidden in it and
// that nothing is sent.
const CommandOption kShowDocument{{QStringLiteral("mostrar")}, QString(),
                             {QStringLiteral("mostra o documento que seria enviado (senhas ocultas); nada é enviado")}};

namespace {

// Builds one entry of kNetworkTexts. The texts arrive as plain char pointers, which QStringLiteral
// cannot take, and are read as UTF-8 because some have accents, as in "máscara de rede".
NetworkTextOption networkText(const char* name, const char* valueName, const char* help, ParameterField field)
{
    // The inner braces make the option: a list with one name, the value's name and a list with one
    // line of help. The field stands beside the option, outside them.
    return {{{QString::fromUtf8(name)}, QString::fromUtf8(valueName), {QString::fromUtf8(help)}}, field};
}

} // namespace

// Pairs each option with the field its value belongs to, so both are changed in one place. The
// order is that of the help, and the entry for lanDNS2 also marks where networkOptions() inserts
// kProxy.
const QList<NetworkTextOption> kNetworkTexts = {
    networkText("ip", "IP", "IP fixo do SAT", ParameterField::lanIP),
    networkText("mascara", "MASCARA", "máscara de rede", ParameterField::lanMask),
    networkText("gateway", "IP", "gateway", ParameterField::lanGW),
    networkText("dns1", "IP", "DNS primário", ParameterField::lanDNS1),
    networkText("dns2", "IP", "DNS secundário", ParameterField::lanDNS2),
    networkText("proxy-ip", "IP", "IP do proxy", ParameterField::proxy_ip),
    networkText("proxy-porta", "PORTA", "porta do proxy", ParameterField::proxy_porta),
    networkText("proxy-usuario", "USUARIO", "usuário do proxy", ParameterField::proxy_user),
};

// For verificar, whose object carries the exit code, the state and the line that monitoring would
// otherwise read as text.
const CommandOption kJsonCheck{{QStringLiteral("json")}, QString(),
                                   {QStringLiteral("um objeto JSON: saida, estado e a linha")}};

// For status: the keys are the labels of the printed list, so a label that changes there also
// changes a key that scripts may look up.
const CommandOption kJson{{QStringLiteral("json")}, QString(),
                          {QStringLiteral("um objeto JSON com os rótulos da lista como chaves")}};
const CommandOption kSuperlog{{QStringLiteral("superlog")}, QString(), {QStringLiteral("só o último bloco SuperLog")}};
// The one-letter name is shown with a single dash and without the value: "-o, --saida ARQUIVO".
// Both names reach the same option, so a command may ask the parser for either.
const CommandOption kLogOutputFile{{QStringLiteral("o"), QStringLiteral("saida")},
                                  QStringLiteral("ARQUIVO"),
                                  {QStringLiteral("grava no ARQUIVO os bytes que a página de logs grava")}};
// For the stored answers of sessao and sessao-fiscal. The help speaks of an issued sale because a
// stored answer may also be of another kind, such as a cancellation.
const CommandOption kCfe{{QStringLiteral("cfe")},
                         QStringLiteral("ARQUIVO"),
                         {QStringLiteral("grava o CF-e de uma venda emitida como o CFe.xml do programa")}};
// Same names as kLogOutputFile, other promise: the file is replaced by a rename, so a collector
// that reads it at any moment finds the old metrics or the new ones, not a half-written file.
const CommandOption kMetricsOutputFile{{QStringLiteral("o"), QStringLiteral("saida")},
                                   QStringLiteral("ARQUIVO"),
                                   {QStringLiteral("grava as métricas no ARQUIVO, trocado inteiro (um arquivo novo"),
                                    QStringLiteral("renomeado sobre o antigo, como o coletor textfile pede)")}};
// The reason for a failure goes into the object too, so an agent that reads only standard output
// still learns it.
const CommandOption kJsonMetrics{{QStringLiteral("json")},
                                  QString(),
                                  {QStringLiteral("as mesmas métricas num objeto JSON, com o motivo de uma falha nele"),
                                   QStringLiteral("(\"respondeu\": 0, \"motivo\"), para o agente do Zabbix")}};

namespace {

// The last parameter is a pointer to a member of CheckLimits, so one list can name the limit each
// option sets. Code with a CheckLimits object reaches that number as limits.*value, without a
// branch for each option.
LimitOption limit(const char* name, const char* valueName, const char* help, double CheckLimits::*value)
{
    return {{{QString::fromUtf8(name)}, QString::fromUtf8(valueName), {QString::fromUtf8(help)}}, value};
}

} // namespace

// The numbers in parentheses are help text and set nothing, so they must be kept equal to the
// defaults the check really uses. By these texts the certificate limits warn below their value and
// the others above it: with 30 days, a certificate with 29 left gives a WARNING and one with 30
// does not; with 80 %, memory at 81 % does. The clock has a warning limit but no critical one.
const QList<LimitOption> kLimitOptions = {
    limit("cert-aviso", "DIAS", "WARNING com menos de DIAS dias até o certificado vencer (30)", &CheckLimits::certificateWarning),
    limit("cert-critico", "DIAS", "CRITICAL com menos de DIAS dias (0: vencido)", &CheckLimits::certificateCritical),
    limit("comunicacao-aviso", "DIAS", "WARNING sem comunicação com a SEFAZ há mais de DIAS dias (3)",
          &CheckLimits::communicationWarning),
    limit("comunicacao-critico", "DIAS", "CRITICAL sem comunicação há mais de DIAS dias (7)",
          &CheckLimits::communicationCritical),
    limit("memoria-aviso", "PCT", "WARNING com mais de PCT % da memória usada (80)", &CheckLimits::memoryWarning),
    limit("memoria-critico", "PCT", "CRITICAL com mais de PCT % usada (95)", &CheckLimits::memoryCritical),
    limit("relogio-aviso", "SEGUNDOS", "WARNING com o relógio do SAT mais de SEGUNDOS fora (300)",
          &CheckLimits::clockWarning),
};

namespace {

// The options of rede in the order the help shows them: type of network, addresses, proxy,
// passwords, then what to do with the result.
QList<CommandOption> networkOptions()
{
    QList<CommandOption> options{kInterfaceType, kLanType};
    for (const NetworkTextOption& text : kNetworkTexts) {
        options << text.option;
        // The proxy mode comes after the last address and before the proxy's own data. It hangs on
        // this one entry: without lanDNS2 in kNetworkTexts, --proxy would be missing from the help
        // and unknown to the parser.
        if (text.field == ParameterField::lanDNS2)
            options << kProxy;
    }
    return options << kProxyPassword << kProxyPasswordFile << kShowDocument << kJsonAnswer;
}

// The limits in the order of kLimitOptions, with --json after them. A limit added to that list
// reaches the parser and the help of verificar through here.
QList<CommandOption> limitOptions()
{
    QList<CommandOption> options;
    for (const LimitOption& l : kLimitOptions)
        options << l.option;
    return options << kJsonCheck;
}

} // namespace

// The one list of commands. An entry is enough for the parser, both helps and the guesses.
// needsCode adds --codigo-arquivo, changesDevice adds --sim, and without takesArgument a loose
// word is refused. Names must be in lower case, because closestCommand() folds the typed word
// before comparing. Each summary and outcome ends with a line break, which commandHelp() relies
// on; brief and usage have none at the end, since it is added for them. The order is that of the
// program's help and decides ties between guesses.
const QList<Command>& commandTable()
{
    // Built on the first call and kept until the program ends, so the pointers findCommand() gives
    // stay valid. The fields of an entry must follow the order in which Command declares them, as
    // designated initializers require; a flag that is left out keeps its default.
    static const QList<Command> table = {
        {.name = QStringLiteral("consultar"),
         .brief = QStringLiteral("pergunta ao SAT se está em operação"),
         .usage = QStringLiteral("[--json] [opções]"),
         .summary = QStringLiteral("Pergunta ao SAT se está em operação (ConsultarSAT) e mostra o código e a mensagem.\n"),
         .options = {kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 08000, 2 com outro código, 3 sem resposta.\n"),
         .run = runQuery},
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
         .usage = QStringLiteral("[--superlog] [-o ARQUIVO] [--json] [opções]"),
         .summary = QStringLiteral("Extrai o log do SAT (ExtrairLogs) para a saída padrão, em UTF-8.\n"),
         .options = {kSuperlog, kLogOutputFile, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 15000, 2 com outro código, 3 sem resposta legível.\n"),
         .needsCode = true,
         .run = runLogs},
        {.name = QStringLiteral("sessao"),
         .brief = QStringLiteral("mostra a resposta guardada de uma sessão"),
         .usage = QStringLiteral("NUMERO [--cfe ARQUIVO] [--json] [opções]"),
         .summary = QStringLiteral("Mostra a resposta guardada da sessão NUMERO (ConsultarNumeroSessao).\n"),
         .options = {kCfe, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com a resposta guardada, 2 quando o SAT recusa a consulta, 3 sem resposta.\n"),
         .needsCode = true,
         .takesArgument = true,
         .run = runSession},
        {.name = QStringLiteral("verificar"),
         .brief = QStringLiteral("verifica o SAT para um sistema de monitoramento"),
         .usage = QStringLiteral("[limites] [--json] [opções]"),
         .summary = QStringLiteral(
             "Verifica o SAT para um sistema de monitoramento (ConsultarSAT e ConsultarStatusOperacional):\n"
             "uma linha \"SAT OK|WARNING|CRITICAL|UNKNOWN - ... | dados\", saída 0, 1, 2 ou 3.\n"),
         .options = limitOptions(),
         .outcome = QStringLiteral("Fora de operação ou bloqueado: CRITICAL.\n"),
         .needsCode = true,
         .monitoringLine = true,
         .run = runCheck},
        {.name = QStringLiteral("metricas"),
         .brief = QStringLiteral("escreve as métricas do SAT para o Prometheus"),
         .usage = QStringLiteral("[--json] [-o ARQUIVO] [opções]"),
         .summary = QStringLiteral(
             "Mede o SAT para o Prometheus (ConsultarSAT e ConsultarStatusOperacional): as métricas no\n"
             "formato de texto do Prometheus, para o coletor textfile do node_exporter.\n"),
         .options = {kJsonMetrics, kMetricsOutputFile},
         .outcome = QStringLiteral("Saída 0 com as respostas lidas, bloqueado ou não; 3 quando a verificação falha\n"
                                   "(brevant_sat_respondeu 0, o motivo na saída de erro) ou a saída não pode ser gravada.\n"),
         .needsCode = true,
         .run = runMetrics},
        {.name = QStringLiteral("ativar"),
         .brief = QStringLiteral("ativa o SAT para um contribuinte"),
         .usage = QStringLiteral("[--cnpj CNPJ] [--uf UF] [--sim] [--json] [opções]"),
         .summary = QStringLiteral(
             "Ativa o SAT (AtivarSAT, certificado AC-SAT - SEFAZ) com o código de ativação que ele passa a\n"
             "aceitar, digitado duas vezes no terminal. O CNPJ e a UF ficam guardados para o programa.\n"),
         .options = {kCnpj, kUf, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 04000, 2 com outro código, 3 sem resposta ou dados recusados.\n"),
         .needsCode = true,
         .changesDevice = true,
         .longCall = true,
         .run = runActivate},
        {.name = QStringLiteral("associar"),
         .brief = QStringLiteral("associa a assinatura do aplicativo comercial"),
         .usage = QStringLiteral("[--cnpj CNPJ] [--cnpj-sh CNPJ] [--assinatura TEXTO | --assinatura-arquivo ARQUIVO]\n"
                                 "       [--sim] [--json] [opções]"),
         .summary = QStringLiteral(
             "Associa a assinatura do aplicativo comercial ao SAT (AssociarAssinatura). O CNPJ da software\n"
             "house e a assinatura ficam guardados para o programa.\n"),
         .options = {kCnpj, kCnpjSh, kSignature, kSignatureFile, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 13000, 2 com outro código, 3 sem resposta ou dados recusados.\n"),
         .needsCode = true,
         .changesDevice = true,
         .run = runAssociate},
        {.name = QStringLiteral("rede"),
         .brief = QStringLiteral("configura a interface de rede do SAT"),
         .usage = QStringLiteral("[configurações] [--mostrar] [--sim] [--json] [opções]"),
         .summary = QStringLiteral(
             "Envia ao SAT a configuração de rede (ConfigurarInterfaceDeRede): a guardada, com as\n"
             "configurações dadas, que ficam guardadas para o programa. As senhas nunca vêm da linha de comando.\n"),
         .options = networkOptions(),
         .outcome = QStringLiteral("Saída 0 com 12000, 2 com outro código, 3 sem resposta ou dados recusados.\n"),
         .needsCode = true,
         .changesDevice = true,
         .run = runNetwork},
        {.name = QStringLiteral("bloquear"),
         .brief = QStringLiteral("bloqueia o SAT"),
         .usage = QStringLiteral("[--sim] [--json] [opções]"),
         .summary = QStringLiteral("Bloqueia o SAT pelo contribuinte (BloquearSAT).\n"),
         .options = {kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 16000, 2 com outro código, 3 sem resposta ou sem confirmação.\n"),
         .needsCode = true,
         .changesDevice = true,
         .run = runBlock},
        {.name = QStringLiteral("desbloquear"),
         .brief = QStringLiteral("desbloqueia o SAT"),
         .usage = QStringLiteral("[--sim] [--json] [opções]"),
         .summary = QStringLiteral("Desbloqueia o SAT bloqueado pelo contribuinte (DesbloquearSAT).\n"),
         .options = {kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 17000, 2 com outro código, 3 sem resposta ou sem confirmação.\n"),
         .needsCode = true,
         .changesDevice = true,
         .run = runUnblock},
        {.name = QStringLiteral("desativar"),
         .brief = QStringLiteral("pede a desativação do SAT"),
         .usage = QStringLiteral("[--sim] [--json] [opções]"),
         .summary = QStringLiteral(
             "Pede a desativação do SAT: o pedido de bloqueio (BloquearSAT), depois do aviso sobre o LED\n"
             "\"SAT Bloqueado\" e o botão reset.\n"),
         .options = {kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 16000, 2 com outro código, 3 sem resposta ou sem confirmação.\n"),
         .needsCode = true,
         .changesDevice = true,
         .longCall = true,
         .run = runDeactivate},
        {.name = QStringLiteral("atualizar"),
         .brief = QStringLiteral("atualiza o software básico do SAT"),
         .usage = QStringLiteral("[--sim] [--json] [opções]"),
         .summary = QStringLiteral("Atualiza o software básico do SAT (AtualizarSoftwareSAT); pode levar minutos.\n"),
         .options = {kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 14000, 2 com outro código, 3 sem resposta ou sem confirmação.\n"),
         .needsCode = true,
         .changesDevice = true,
         .longCall = true,
         .run = runUpdate},
        {.name = QStringLiteral("trocar-codigo"),
         .brief = QStringLiteral("troca o código de ativação do SAT"),
         .usage = QStringLiteral("[--emergencia] [--novo-codigo-arquivo ARQUIVO] [--sim] [--json] [opções]"),
         .summary = QStringLiteral(
             "Troca o código de ativação do SAT (TrocarCodigoDeAtivacao), autorizado pelo código atual\n"
             "ou, com --emergencia, pelo código de emergência.\n"),
         .options = {kEmergency, kNewCodeFile, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 18000, 2 com outro código, 3 sem resposta ou sem confirmação.\n"),
         .needsCode = true,
         .changesDevice = true,
         .run = runChangeCode},
        {.name = QStringLiteral("sessao-fiscal"),
         .brief = QStringLiteral("mostra a resposta guardada da última sessão fiscal"),
         .usage = QStringLiteral("[--cfe ARQUIVO] [--json] [opções]"),
         .summary = QStringLiteral(
             "Mostra a resposta guardada da última venda ou cancelamento (ConsultarUltimaSessaoFiscal).\n"),
         .options = {kCfe, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com a resposta guardada, 2 quando o SAT recusa a consulta, 3 sem resposta.\n"),
         .needsCode = true,
         .run = runFiscalSession},
        {.name = QStringLiteral("fim-a-fim"),
         .brief = QStringLiteral("faz o teste fim-a-fim de ativação ou de produção"),
         .usage = QStringLiteral("ativacao|producao [dados] [--cfe ARQUIVO] [--sim] [--json] [opções]"),
         .summary = QStringLiteral(
             "Envia a venda de teste ao SAT (TesteFimAFim). O teste de ativação leva só o CNPJ do\n"
             "contribuinte; o de produção também a IE, o CNPJ da software house e a assinatura.\n"),
         .options = {kCnpj, kIe, kCnpjSh, kSignature, kSignatureFile, kTestCfe, kJsonAnswer},
         .outcome = QStringLiteral("Saída 0 com 09000, 2 com outro código, 3 sem resposta ou dados recusados.\n"),
         .needsCode = true,
         .takesArgument = true,
         .changesDevice = true,
         .longCall = true,
         .run = runEndToEnd},
    };
    return table;
}

// Exact and case-sensitive: "Status" is not found and is left to closestCommand(). Null means
// there is no such command, which isCommandLine() uses as its answer.
const Command* findCommand(const QString& name)
{
    // The loop variable must be a reference: the address of a copy would be dead once the function
    // returned.
    for (const Command& command : commandTable())
        if (command.name == name)
            return &command;
    return nullptr;
}
