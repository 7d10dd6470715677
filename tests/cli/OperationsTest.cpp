// The commands that act on the device, run as the real program against the forcing library:
// what crosses the library boundary, the refusals that call nothing, confirmation, --json and
// exit codes, and the code kept out of sight.
#include "tests/cli/CliProgram.h"
#include "device/DeviceRules.h"
#include "store/ParameterStore.h"
#include "platform/PasswordVault.h"
#include "tests/harness/TestProgram.h"
#include "device/TestSale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The activation code as the UTF-8 bytes that the library receives and that must not show up in
// the output.
const QByteArray kCode = kTestCode.toUtf8();
// Longer than the seven characters that the refusal rows use, so it passes the length rule.
const QString kNewCode = QStringLiteral("novo-codigo-77");
const QString kEmergencyCode = QStringLiteral("emergencia-99");

// Words are read as UTF-8. Commands that need a QString constant or a path are written as plain
// lists instead, since this takes literals only.
QStringList args(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

// A run with more variables than the code's.
ProgramRun runWith(const CliFolder& folder, const QStringList& arguments, const QMap<QString, QString>& extra,
                 const std::optional<QString>& code = kTestCode)
{
    // Passing no code leaves the program without one from this environment; a different text lets
    // a test try a code that is refused.
    QProcessEnvironment env = folder.environment(code);
    // Keeps the program's configuration inside the test's folder, away from the user's own. The
    // stored helper later looks for the vault's key under this same directory.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path(QStringLiteral("config")));
    // Variables inherited from the shell that runs the tests would change the outcome, above all
    // in the rows where a code is missing. They are removed before the extras go in, as the extras
    // may set the same names.
    for (const char* name : {"BREVANT_NOVO_CODIGO", "BREVANT_CODIGO_EMERGENCIA", "BREVANT_SENHA_PROXY"})
        env.remove(QLatin1String(name));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        env.insert(it.key(), it.value());
    const auto process = folder.start(arguments, env);
    return CliFolder::wait(*process);
}

void expectNoSecret(const ProgramRun& e)
{
    // Both streams are searched for each code, since a message meant for a person can leak one as
    // easily as the result can.
    for (const QByteArray& secret : {kCode, kNewCode.toUtf8(), kEmergencyCode.toUtf8()}) {
        EXPECT_FALSE(e.out.contains(secret)) << e.out.toStdString();
        EXPECT_FALSE(e.err.contains(secret)) << e.err.toStdString();
    }
}

QJsonObject jsonOf(const ProgramRun& e)
{
    // The parser rejects anything after the first document, so a clean parse also means that
    // standard output holds a single JSON document and no loose text. The expectation does not
    // stop the test: after a failure the caller goes on with an empty object.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(e.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << e.out.toStdString();
    return doc.object();
}

// Without a terminal to ask and without --sim, nothing is read, stored or called.
TEST(Changing, WithoutATerminalOrYesOptionNothingIsCalled)
{
    // The code change is also given its new code in the environment below, so what stops it is the
    // lack of a confirmation and not a missing value.
    const QStringList commands[] = {
        args({"bloquear"}), args({"desbloquear"}), args({"desativar"}), args({"atualizar"}),
        args({"trocar-codigo"}), args({"fim-a-fim", "ativacao", "--cnpj", "11222333000181"}),
    };
    for (const QStringList& command : commands) {
        CliFolder folder;
        folder.addForcing();
        // Both forms run in one folder, and the checks after the loop cover the two runs together:
        // no call recorded and no parameter file written.
        for (const bool json : {false, true}) {
            const QStringList arguments = json ? command + QStringList{QStringLiteral("--json")} : command;
            const ProgramRun e = runWith(folder, arguments, {{QStringLiteral("BREVANT_NOVO_CODIGO"), kNewCode}});
            EXPECT_EQ(e.code, 3) << arguments.join(' ').toStdString();
            // The refusal goes to standard error in both forms; --json adds the object on standard
            // output and does not replace the message.
            EXPECT_TRUE(QString::fromUtf8(e.err).contains(
                QStringLiteral("Nada foi enviado ao SAT: sem um terminal para confirmar, brevant %1 só age com --sim.")
                    .arg(command.first())))
                << e.err.toStdString();
            if (json) {
                const QJsonObject o = jsonOf(e);
                EXPECT_EQ(o.value(QStringLiteral("saida")).toInt(), 3);
                EXPECT_TRUE(o.value(QStringLiteral("erro")).toString().startsWith(QStringLiteral("Nada foi enviado")));
            } else {
                EXPECT_TRUE(e.out.isEmpty());
            }
            expectNoSecret(e);
        }
        EXPECT_FALSE(folder.anyCall()) << command.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("Parametros.xml")))) << command.join(' ').toStdString();
    }
}

// With --sim each command sends what its page sends, and its answer decides the exit code.
TEST(Changing, EachCommandSendsWhatItsPageSends)
{
    // One run: the answer the library is forced to give, the arguments it must have received, in
    // order, and how the program ends.
    struct Row {
        QStringList command;
        QMap<QString, QString> env;
        const char* function;
        QByteArray answer;
        QList<QByteArray> sent;
        int exit;
        QString out; // standard output, or standard error when the exit is not 0
    };
    const QByteArray newCode = kNewCode.toUtf8();
    // Exit 0 is a device answer that reports success and exit 2 one that reports a refusal. The
    // second argument of the code change tells which code authorises it: "1" for the activation
    // code, "2" with --emergencia, where the first argument is then the emergency code.
    const Row rows[] = {
        {args({"bloquear", "--sim"}), {}, "BloquearSAT", "1|16000|Equipamento SAT bloqueado com sucesso.|||",
         {kCode}, 0, QStringLiteral("16000: Equipamento SAT bloqueado com sucesso.\n")},
        {args({"bloquear", "--sim"}), {}, "BloquearSAT", "1|16002|Equipamento SAT já está bloqueado.|||",
         {kCode}, 2, QStringLiteral("16002: Equipamento SAT já está bloqueado.\n")},
        {args({"desbloquear", "--sim"}), {}, "DesbloquearSAT",
         "1|17000|Equipamento SAT desbloqueado com sucesso.|||", {kCode}, 0,
         QStringLiteral("17000: Equipamento SAT desbloqueado com sucesso.\n")},
        {args({"atualizar", "--sim"}), {}, "AtualizarSoftwareSAT", "1|14000|Software atualizado com sucesso.|||",
         {kCode}, 0, QStringLiteral("14000: Software atualizado com sucesso.\n")},
        // The tax authority's code and message follow the device's.
        {args({"atualizar", "--sim"}), {}, "AtualizarSoftwareSAT", "1|14003|Erro na atualização|1999|Falha na SEFAZ|",
         {kCode}, 2, QStringLiteral("14003: Erro na atualização\nSEFAZ 1999: Falha na SEFAZ\n")},
        // The new code trimmed, and its confirmation as given (the same text from a variable).
        {args({"trocar-codigo", "--sim"}), {{QStringLiteral("BREVANT_NOVO_CODIGO"), QStringLiteral("  ") + kNewCode}},
         "TrocarCodigoDeAtivacao", "1|18000|Código de ativação alterado com sucesso.|||", {kCode, "1", newCode, newCode}, 0,
         QStringLiteral("18000: Código de ativação alterado com sucesso.\n")},
        // The emergency code authorises from its own variable; it has no length rule.
        {args({"trocar-codigo", "--emergencia", "--sim"}),
         {{QStringLiteral("BREVANT_NOVO_CODIGO"), kNewCode}, {QStringLiteral("BREVANT_CODIGO_EMERGENCIA"), QStringLiteral("abc")}},
         "TrocarCodigoDeAtivacao", "1|18002|Código de ativação de emergência incorreto.|||", {"abc", "2", newCode, newCode}, 2,
         QStringLiteral("18002: Código de ativação de emergência incorreto.\n")},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        // The answer is set before the program starts, and each row has a folder of its own, so
        // neither calls nor forced answers carry over.
        folder.force(row.function, row.answer);
        const ProgramRun e = runWith(folder, row.command, row.env);
        const std::string name = row.command.join(' ').toStdString() + " " + row.answer.toStdString();
        EXPECT_EQ(e.code, row.exit) << name << ": " << e.err.toStdString();
        EXPECT_EQ(folder.argumentsReceived(row.function), row.sent) << name;
        // Success is written to standard output and a refusal to standard error, with the other
        // stream empty, so a script can read either one without filtering.
        EXPECT_EQ(QString::fromUtf8(row.exit == 0 ? e.out : e.err), row.out) << name;
        EXPECT_TRUE((row.exit == 0 ? e.err : e.out).isEmpty()) << name;
        expectNoSecret(e);
    }
}

TEST(Changing, DeactivationIsTheBlockRequestAfterThePagesWarning)
{
    CliFolder folder;
    folder.addForcing();
    // No function of the library is named after deactivation: the command sends BloquearSAT, and
    // so that is the one to force.
    folder.force("BloquearSAT", "1|16000|Equipamento SAT bloqueado com sucesso.|||");
    const ProgramRun e = runWith(folder, args({"desativar", "--sim"}), {});
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(folder.argumentsReceived("BloquearSAT"), QList<QByteArray>{kCode});
    // The warning goes to standard error, which leaves standard output with the device's answer
    // alone. Its carriage returns are dropped for a terminal and one newline ends it.
    EXPECT_EQ(QString::fromUtf8(e.err), QString(kDeactivationWarning).remove(QLatin1Char('\r')) + QLatin1Char('\n'));
    EXPECT_TRUE(e.err.contains("pressionar o botão reset por 5 segundos"));
    EXPECT_EQ(e.outText(), QStringLiteral("16000: Equipamento SAT bloqueado com sucesso.\n"));
}

TEST(Changing, JsonCarriesTheAnswerTheTaxAuthorityAndTheSession)
{
    CliFolder folder;
    folder.addForcing();
    // The code 0042 has leading zeros on purpose: they survive only if the value is kept as text.
    folder.force("BloquearSAT", "1|16003|Erro de comunicação com a SEFAZ|0042|SEFAZ fora do ar|");
    const ProgramRun e = runWith(folder, args({"bloquear", "--sim", "--json"}), {});
    EXPECT_EQ(e.code, 2);
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
    const QJsonObject o = jsonOf(e);
    EXPECT_EQ(o.value(QStringLiteral("saida")).toInt(), 2);
    // Reading with toString also checks the type, because a JSON number would come back as an
    // empty string and fail.
    EXPECT_EQ(o.value(QStringLiteral("retorno")).toString(), QStringLiteral("16003"));
    EXPECT_EQ(o.value(QStringLiteral("mensagem")).toString(), QStringLiteral("Erro de comunicação com a SEFAZ"));
    EXPECT_EQ(o.value(QStringLiteral("codigoSefaz")).toString(), QStringLiteral("0042"));
    EXPECT_EQ(o.value(QStringLiteral("mensagemSefaz")).toString(), QStringLiteral("SEFAZ fora do ar"));
    // The number the device received.
    QFile sessions(folder.path(QStringLiteral("chamadas/BloquearSAT.sessoes")));
    ASSERT_TRUE(sessions.open(QIODevice::ReadOnly));
    // The record is compared as a whole, a number and its newline, so a second call, with a second
    // number in the record, would fail here too.
    EXPECT_EQ(o.value(QStringLiteral("sessao")).toString().toUtf8() + "\n", sessions.readAll());

    // No answer at all: exit 3, and still one object.
    CliFolder none;
    none.addForcing();
    // The library is called and returns null. This is different from a refusal by the device,
    // which exits with 2 and carries a return code.
    none.forceNull("DesbloquearSAT");
    const ProgramRun n = runWith(none, args({"desbloquear", "--sim", "--json"}), {});
    EXPECT_EQ(n.code, 3);
    EXPECT_EQ(jsonOf(n).value(QStringLiteral("saida")).toInt(), 3);
    EXPECT_TRUE(jsonOf(n).value(QStringLiteral("erro")).toString().contains(QStringLiteral("DesbloquearSAT")));
}

// The page's rules for the new code, and the codes' own sources, refuse before any call.
TEST(Changing, CodeChangeRefusalsCallNothing)
{
    // A missing code is a possible input here, so the code is optional and travels with each row.
    struct Row {
        const char* name;
        QStringList command;
        QMap<QString, QString> env;
        std::optional<QString> code;
        QString err;
    };
    // The short new code is nine characters as typed and seven once trimmed, so the row fails if
    // the length is counted before trimming. In no_emergency_code the ordinary code is present,
    // and it must not stand in for the emergency one.
    const Row rows[] = {
        {"new_code_short", args({"trocar-codigo", "--sim"}), {{QStringLiteral("BREVANT_NOVO_CODIGO"), QStringLiteral(" 1234567 ")}},
         kTestCode, kShortNewCodeMessage},
        {"no_new_code", args({"trocar-codigo", "--sim"}), {}, kTestCode,
         QStringLiteral("Novo código de ativação não informado: defina a variável BREVANT_NOVO_CODIGO, use "
                        "--novo-codigo-arquivo ARQUIVO ou rode o comando num terminal.")},
        {"no_emergency_code", args({"trocar-codigo", "--emergencia", "--sim"}),
         {{QStringLiteral("BREVANT_NOVO_CODIGO"), kNewCode}}, kTestCode,
         QStringLiteral("Código de ativação de emergência não informado: defina a variável BREVANT_CODIGO_EMERGENCIA")},
        {"block_code_short", args({"bloquear", "--sim"}), {}, QStringLiteral("1234567"), kShortCode},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        const ProgramRun e = runWith(folder, row.command, row.env, row.code);
        EXPECT_EQ(e.code, 3) << row.name;
        // The expected text may be only the start of the message, as in the emergency row, so it
        // is searched for and not compared whole.
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(row.err)) << row.name << ": " << e.err.toStdString();
        EXPECT_FALSE(folder.anyCall()) << row.name;
        expectNoSecret(e);
    }
}

TEST(Changing, TheNewCodeFromAPrivateFile)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("TrocarCodigoDeAtivacao", "1|18000|Código de ativação alterado com sucesso.|||");
    const QString file = folder.path(QStringLiteral("novo.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kNewCode.toUtf8() + "\n");
    f.close();
    // The permissions are set explicitly so that the result does not depend on the umask of the
    // user running the tests. Read access for the group is enough for a refusal.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ProgramRun e = runWith(folder, {QStringLiteral("trocar-codigo"), QStringLiteral("--sim"),
                                  QStringLiteral("--novo-codigo-arquivo"), file}, {});
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(QString::fromUtf8(e.err).contains(QStringLiteral("pode ser lido por outros usuários")));
    EXPECT_FALSE(folder.anyCall());
    // The same file and the same command succeed once only the owner can read it, so the
    // permissions alone caused the refusal above.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    e = runWith(folder, {QStringLiteral("trocar-codigo"), QStringLiteral("--sim"), QStringLiteral("--novo-codigo-arquivo"),
                         file}, {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The newline that ended the file is not part of the code, and the file serves for the
    // confirmation as well, so nothing has to be asked.
    EXPECT_EQ(folder.argumentsReceived("TrocarCodigoDeAtivacao"),
              (QList<QByteArray>{kCode, "1", kNewCode.toUtf8(), kNewCode.toUtf8()}));
}

// The line ends are bare newlines and the last line has none, so the conversion done when the file
// is written can be seen.
const QByteArray kTestCFe = "<CFe><infCFe Id=\"CFe1\">\n<xNome>Teste</xNome>\n</infCFe></CFe>";
// The document travels as base64 in the sixth field, followed by the time, the number and the key.
// kTestCFe has to be defined above this line, because both are initialised in the order they
// appear.
const QByteArray kTestAnswer = "1|09000|Emitido com sucesso|||" + kTestCFe.toBase64()
                               + "|20260101120000|000000|CFe35260111222333000181599000000010000001234567";

TEST(EndToEndCommand, SendsTheTestSaleOfThePageAndWritesTheCfeAsCfeXml)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("TesteFimAFim", kTestAnswer);
    ProgramRun e = runWith(folder, {QStringLiteral("fim-a-fim"), QStringLiteral("ativacao"), QStringLiteral("--cnpj"),
                                  kTaxpayerCnpj, QStringLiteral("--sim"), QStringLiteral("--cfe"),
                                  QStringLiteral("teste.xml"), QStringLiteral("--json")}, {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The expected document comes from the same function that the application uses, so this checks
    // that the command passes its options to it correctly, not the document's wording. It is
    // compared as Latin-1 bytes.
    const QByteArray sale = testSaleXml(TestSaleKind::Activation, {kTaxpayerCnpj, {}, {}, {}}).toLatin1();
    EXPECT_EQ(folder.argumentsReceived("TesteFimAFim"), (QList<QByteArray>{kCode, sale}));
    // The command was given a relative name, so finding the file here also shows that the program
    // resolves it against the test's folder.
    QFile cfe(folder.path(QStringLiteral("teste.xml")));
    ASSERT_TRUE(cfe.open(QIODevice::ReadOnly));
    // Each newline has become a carriage return and newline, and the last line has gained one.
    EXPECT_EQ(cfe.readAll(), "<CFe><infCFe Id=\"CFe1\">\r\n<xNome>Teste</xNome>\r\n</infCFe></CFe>\r\n");
    const QJsonObject o = jsonOf(e);
    EXPECT_EQ(o.value(QStringLiteral("retorno")).toString(), QStringLiteral("09000"));
    EXPECT_EQ(o.value(QStringLiteral("chave")).toString(), QStringLiteral("CFe35260111222333000181599000000010000001234567"));
    EXPECT_EQ(o.value(QStringLiteral("numeroCFe")).toString(), QStringLiteral("000000"));

    // Production, with the signature from a file: its lines joined, then trimmed.
    QFile signature(folder.path(QStringLiteral("assinatura.txt")));
    ASSERT_TRUE(signature.open(QIODevice::WriteOnly));
    // Joining removes the line breaks and keeps the space after CD, giving "  ABCD EF"; trimming
    // then removes only the outer spaces, and "ABCD EF" remains. Trimming each line by itself
    // would give "ABCDEF", a different signature.
    signature.write("  AB\r\nCD \nEF\n");
    signature.close();
    e = runWith(folder, {QStringLiteral("fim-a-fim"), QStringLiteral("producao"), QStringLiteral("--cnpj"),
                         kTaxpayerCnpj, QStringLiteral("--ie"), QStringLiteral("111111111111"),
                         QStringLiteral("--cnpj-sh"), kCnpjSoftwareHouse, QStringLiteral("--assinatura-arquivo"),
                         folder.path(QStringLiteral("assinatura.txt")), QStringLiteral("--sim")}, {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    const QByteArray production =
        testSaleXml(TestSaleKind::Production, {kTaxpayerCnpj, QStringLiteral("111111111111"), kCnpjSoftwareHouse,
                                              QStringLiteral("ABCD EF")})
            .toLatin1();
    // The record holds the latest call, so the activation sale sent earlier in this folder is no
    // longer in it.
    EXPECT_EQ(folder.argumentsReceived("TesteFimAFim"), (QList<QByteArray>{kCode, production}));
    // Without --cfe the document is shown laid out for reading.
    EXPECT_TRUE(e.outText().startsWith(QStringLiteral("09000: Emitido com sucesso\n<CFe>\n  <infCFe Id=\"CFe1\">\n")))
        << e.out.toStdString();
}

TEST(EndToEndCommand, RefusesWhatTheTestDialogRefusesCallingNothing)
{
    struct Row {
        const char* name;
        QStringList command;
        QString err;
    };
    const QString cnpj = kTaxpayerCnpj;
    // The production rows each supply one more valid option than the row before, so each reaches
    // the next check: state registration, software house CNPJ, signature. The bad CNPJ differs
    // from the valid one in its last check digit only.
    const Row rows[] = {
        {"no_test", args({"fim-a-fim", "--sim"}), QStringLiteral("Diga qual teste: brevant fim-a-fim ativacao|producao")},
        {"activation_bad_cnpj", args({"fim-a-fim", "ativacao", "--cnpj", "11222333000182", "--sim"}),
         QStringLiteral("CNPJ do Contribuinte inválido.")},
        {"activation_no_cnpj", args({"fim-a-fim", "ativacao", "--sim"}), QStringLiteral("CNPJ do Contribuinte inválido.")},
        {"production_no_ie", {QStringLiteral("fim-a-fim"), QStringLiteral("producao"), QStringLiteral("--cnpj"), cnpj,
                              QStringLiteral("--sim")}, QStringLiteral("IE do Contribuinte inválido.")},
        {"production_no_sh", {QStringLiteral("fim-a-fim"), QStringLiteral("producao"), QStringLiteral("--cnpj"), cnpj,
                              QStringLiteral("--ie"), QStringLiteral("1"), QStringLiteral("--sim")},
         QStringLiteral("CNPJ da Software House inválido.")},
        {"production_no_signature", {QStringLiteral("fim-a-fim"), QStringLiteral("producao"), QStringLiteral("--cnpj"), cnpj,
                                     QStringLiteral("--ie"), QStringLiteral("1"), QStringLiteral("--cnpj-sh"), kCnpjSoftwareHouse,
                                     QStringLiteral("--sim")},
         QStringLiteral("Assinatura não pode estar em branco.")},
        {"production_missing_file", {QStringLiteral("fim-a-fim"), QStringLiteral("producao"), QStringLiteral("--cnpj"), cnpj,
                                     QStringLiteral("--ie"), QStringLiteral("1"), QStringLiteral("--cnpj-sh"), kCnpjSoftwareHouse,
                                     QStringLiteral("--assinatura-arquivo"), QStringLiteral("nada.txt"), QStringLiteral("--sim")},
         QStringLiteral("Arquivo especificado não foi encontrado!")},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        const ProgramRun e = runWith(folder, row.command, {});
        EXPECT_EQ(e.code, 3) << row.name;
        // The whole of standard error is compared, so a second message or a usage text after the
        // refusal would fail the row.
        EXPECT_EQ(QString::fromUtf8(e.err).trimmed(), row.err) << row.name;
        EXPECT_FALSE(folder.anyCall()) << row.name;
    }
}

TEST(FiscalSessionCommand, PrintsTheLastSaleAndWritesItsCfe)
{
    const QByteArray cfe = "<CFe><infCFe Id=\"CFe2\">\n</infCFe></CFe>";
    // This answer has an additional four-digit field after the return code, which moves the
    // message and the document along by one compared with the end-to-end answer.
    const QByteArray sale = "777777|06000|0000|Emitido com sucesso + conteúdo notas.|||" + cfe.toBase64()
                            + "|20240101120000|CFe35240111222333000181599000000010000011234567|1.00||assinatura";
    CliFolder folder;
    folder.addForcing();
    folder.force("ConsultarUltimaSessaoFiscal", sale);
    ProgramRun e = folder.run(args({"sessao-fiscal", "--cfe", "ultima.xml"}));
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // Without --json the answer is printed exactly as the device gave it, base64 included, even
    // when --cfe also writes the document to a file.
    EXPECT_EQ(e.out, sale + "\n");
    EXPECT_EQ(folder.argumentsReceived("ConsultarUltimaSessaoFiscal"), QList<QByteArray>{kCode});
    QFile file(folder.path(QStringLiteral("ultima.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<CFe><infCFe Id=\"CFe2\">\r\n</infCFe></CFe>\r\n");

    // A device with no fiscal session answers about the query itself.
    CliFolder empty;
    // The emulator is used here in place of a forced answer, so the refusal is the one it gives
    // when it has no sale to report.
    empty.addEmulator();
    e = empty.run(args({"sessao-fiscal"}));
    EXPECT_EQ(e.code, 2) << e.out.toStdString();
    // Only the first two digits of the return code are checked, which leaves the exact code and
    // its text to the emulator.
    EXPECT_TRUE(e.err.startsWith("19")) << e.err.toStdString();
}

// Ctrl-C while the device works says the call cannot be stopped; the answer is still reported.
// Meanwhile the code is neither in the process's command line nor in its environment.
TEST(Changing, CtrlCDuringTheCallIsRefusedAndTheCodeStaysHidden)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("BloquearSAT", "1|16000|Equipamento SAT bloqueado com sucesso.|||");
    // The delay leaves time to look into the process and to send the signal while the call is
    // still running. A shorter one could let the program finish first.
    folder.delay("BloquearSAT", 1500);
    QProcessEnvironment env = folder.environment();
    const auto process = folder.start(args({"bloquear", "--sim"}), env);
    ASSERT_TRUE(process->waitForStarted());
    const QString calls = folder.path(QStringLiteral("chamadas/BloquearSAT"));
    QElapsedTimer timer;
    timer.start();
    // The record of the call appears once the library has been entered. Waiting for it, and not
    // for a fixed time, makes sure the signal does not arrive before the call, when it could
    // simply end the program. The limit of 20 seconds keeps a failed start from hanging the test.
    while (!QFile::exists(calls) && timer.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(calls));
    const QString proc = QStringLiteral("/proc/%1/").arg(process->processId());
    // Linux shows the environment block the process was started with, so taking a variable out of
    // the program's own list does not hide it here: the bytes themselves have to be gone.
    for (const char* file : {"cmdline", "environ"}) {
        QFile f(proc + QLatin1String(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        EXPECT_FALSE(f.readAll().contains(kCode)) << file;
    }
    ::kill(pid_t(process->processId()), SIGINT);
    const ProgramRun e = CliFolder::wait(*process);
    // Ending by itself with 0 shows that the signal did not kill the program and that the device's
    // success still decides the exit code.
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.err.contains("A chamada ao SAT não pode ser interrompida: aguarde a resposta.")) << e.err.toStdString();
    EXPECT_EQ(e.outText(), QStringLiteral("16000: Equipamento SAT bloqueado com sucesso.\n"));
}

// What a person sees on a terminal: the question, the secrets typed without echo, the wait.
struct Dialogue {
    // Text to wait for before typing. It is searched for in everything seen so far, so the prompts
    // of one dialogue must differ from one another or the second would match at once.
    QByteArray prompt;
    // Sent with a newline added; an empty text is just the Enter key.
    QByteArray typed;
};

struct TerminalRun {
    // Stays -1 when the terminal could not be made or when the program was ended by a signal.
    int exit = -1;
    // Everything the terminal showed, including any echo of what was typed. A secret that is
    // missing here was therefore read with the echo off.
    QByteArray seen;
    bool answered = true; // every prompt came
};

TerminalRun runOnTerminal(const CliFolder& folder, const QStringList& arguments, const QList<Dialogue>& dialogue)
{
    // No code is supplied, so the program has to ask for it.
    const QProcessEnvironment env = folder.environment(std::nullopt);
    QList<QByteArray> envText;
    for (const QString& key : env.keys())
        envText << (key + QLatin1Char('=') + env.value(key)).toLocal8Bit();
    // The pointers refer to the buffers inside envText and words, so those two lists must stay
    // alive and unchanged until execve has run. Both arrays end with a null pointer, as execve
    // requires.
    std::vector<char*> envp;
    for (QByteArray& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QList<QByteArray> words;
    for (const QString& word : programCommand(folder.path(QStringLiteral("brevant"))) + arguments)
        words << QFile::encodeName(word);
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    TerminalRun run;
    int master = -1;
    // The child gets the new terminal as its controlling terminal and as its three standard
    // streams, which is what makes the program see a person. All memory is prepared before this
    // point, because the child should do no more than execve or _exit after a fork.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Collects output until the given text has appeared, for at most 30 seconds per call. An empty
    // text means to read until the program closes the terminal, and in that case the end of the
    // output is the success.
    const auto readUntil = [&](const QByteArray& until) {
        QElapsedTimer timer;
        timer.start();
        while (until.isEmpty() || !run.seen.contains(until)) {
            pollfd p{master, POLLIN, 0};
            const int left = int(30000 - timer.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                return false;
            char buffer[4096];
            // On Linux, reading the master side fails once the last user of the terminal is gone,
            // so an error here is treated as the end of the output.
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                return until.isEmpty();
            run.seen.append(buffer, n);
        }
        return true;
    };
    for (const Dialogue& d : dialogue) {
        // Typing before the prompt would be unsafe: the echo might still be on, and the secret
        // would then show up in the transcript. After a missing prompt nothing more is typed.
        if (!readUntil(d.prompt)) {
            run.answered = false;
            break;
        }
        const QByteArray line = d.typed + "\n";
        (void)!::write(master, line.constData(), size_t(line.size()));
    }
    // The rest is read before waiting for the exit, since a program blocked on a full terminal
    // buffer would never end. The master is closed last, because closing it earlier would hang up
    // on the program.
    readUntil(QByteArray());
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Terminal, AsksBeforeActingAndShowsTheWait)
{
    const QByteArray codePrompt = "Código de ativação do SAT: ";
    {
        // Anything but yes sends nothing.
        CliFolder folder;
        folder.addForcing();
        const TerminalRun run =
            runOnTerminal(folder, args({"bloquear"}), {{codePrompt, kCode}, {"Bloquear o SAT? [s/N] ", ""}});
        EXPECT_TRUE(run.answered) << run.seen.toStdString();
        EXPECT_EQ(run.exit, 3);
        EXPECT_TRUE(run.seen.contains("Nada foi enviado ao SAT.")) << run.seen.toStdString();
        EXPECT_FALSE(folder.anyCall());
        EXPECT_FALSE(run.seen.contains(kCode));
    }
    {
        CliFolder folder;
        folder.addForcing();
        folder.force("AtualizarSoftwareSAT", "1|14000|Software atualizado com sucesso.|||");
        // Longer than one second, so that the waiting message gets to count at least "1 s" before
        // the answer arrives.
        folder.delay("AtualizarSoftwareSAT", 1300);
        const TerminalRun run = runOnTerminal(folder, args({"atualizar"}),
                                              {{codePrompt, kCode}, {"Atualizar o software básico do SAT? [s/N] ", "s"}});
        EXPECT_TRUE(run.answered) << run.seen.toStdString();
        EXPECT_EQ(run.exit, 0) << run.seen.toStdString();
        // The code typed at the prompt arrives without the newline that ended it.
        EXPECT_EQ(folder.argumentsReceived("AtualizarSoftwareSAT"), QList<QByteArray>{kCode});
        EXPECT_TRUE(run.seen.contains("Aguardando a resposta do SAT (AtualizarSoftwareSAT), pode levar alguns minutos: 1 s"))
            << run.seen.toStdString();
        EXPECT_TRUE(run.seen.contains("14000: Software atualizado com sucesso."));
        EXPECT_FALSE(run.seen.contains(kCode));
    }
    {
        // A new code is typed twice; two different typings are the page's confirmation error.
        CliFolder folder;
        folder.addForcing();
        // The first two answers are good, so only the confirmation differs. It is compared before
        // a call is made, and neither typing of the new code is sent.
        const TerminalRun run = runOnTerminal(folder, args({"trocar-codigo"}),
                                              {{codePrompt, kCode},
                                               {"Novo código de ativação: ", kNewCode.toUtf8()},
                                               {"Confirme o novo código de ativação: ", "outro-codigo-1"}});
        EXPECT_TRUE(run.answered) << run.seen.toStdString();
        EXPECT_EQ(run.exit, 3);
        EXPECT_TRUE(run.seen.contains(kNewCodeConfirmationMessage.toUtf8())) << run.seen.toStdString();
        EXPECT_FALSE(folder.anyCall());
        EXPECT_FALSE(run.seen.contains(kNewCode.toUtf8()));
    }
}

// The values a command stored, read as the window reads them at its start.
QString stored(const CliFolder& folder, ParameterField field)
{
    // The vault needs the key that the program made under the configuration directory set by
    // runWith; with another key a protected value such as the proxy password could not be read
    // back.
    SodiumPasswordVault vault(folder.path(QStringLiteral("config/brevant/password.key")));
    // A new store is opened on each call, so the value comes from the file as it is now and not
    // from an earlier reading.
    ParameterStore store(folder.path(QStringLiteral("Parametros.xml")), vault);
    store.open();
    return store.stringValue(field);
}

TEST(ActivateCommand, SendsWhatThePageSendsAndStoresTheTaxpayerAsThePageDoes)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("AtivarSAT", "1|04000|Ativado corretamente|||");
    ProgramRun e = runWith(folder, args({"ativar", "--cnpj", "11.222.333/0001-81", "--uf", "sp", "--sim"}), {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The punctuation of the CNPJ is removed and the lower-case state is accepted. The library
    // gets the state's code, 35 for SP.
    EXPECT_EQ(folder.argumentsReceived("AtivarSAT"), (QList<QByteArray>{"1", kCode, "11222333000181", "35"}));
    // A successful activation shows a text of the command's own, which says that the association
    // is still to be done, and not the device's message.
    EXPECT_EQ(e.outText(), QStringLiteral("SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial.\n"));
    EXPECT_EQ(stored(folder, ParameterField::CNPJContribuinte), QStringLiteral("11222333000181"));
    // What is stored is the position in the list of states and not the code sent to the device: 25
    // here against 35 above. Mixing up the two would select another state or none.
    EXPECT_EQ(stored(folder, ParameterField::uf), QStringLiteral("25"));
    // The network settings of the default file stay.
    EXPECT_EQ(stored(folder, ParameterField::tipoInter), QStringLiteral("ETHE"));

    // Next time the stored ones are the default, as the page fills them in.
    folder.force("AtivarSAT", "1|04003|SAT já ativado|||");
    // Neither the CNPJ nor the state is given, so the expected arguments can only come from the
    // values stored by the first run. The stored 25 must turn into 35 again on the way out.
    e = runWith(folder, args({"ativar", "--sim", "--json"}), {});
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(folder.argumentsReceived("AtivarSAT"), (QList<QByteArray>{"1", kCode, "11222333000181", "35"}));
    EXPECT_EQ(jsonOf(e).value(QStringLiteral("retorno")).toString(), QStringLiteral("04003"));
    expectNoSecret(e);
}

TEST(ActivateCommand, RefusesWhatThePageRefusesCallingNothing)
{
    struct Row {
        const char* name;
        QStringList command;
        std::optional<QString> code;
        QString err;
        bool stores;
    };
    // The first code is padded with spaces and counts as seven characters. The bad CNPJ has a
    // wrong last check digit, and a missing one gets the same message, as does a missing state
    // compared with an unknown one.
    const Row rows[] = {
        {"short_code", args({"ativar", "--cnpj", "11222333000181", "--uf", "SP", "--sim"}), QStringLiteral(" 1234567 "),
         kShortCode, false},
        {"bad_cnpj", args({"ativar", "--cnpj", "11222333000182", "--uf", "SP", "--sim"}), kTestCode, kInvalidCnpjMessage, false},
        {"no_cnpj", args({"ativar", "--uf", "SP", "--sim"}), kTestCode, kInvalidCnpjMessage, false},
        {"bad_uf", args({"ativar", "--cnpj", "11222333000181", "--uf", "XX", "--sim"}), kTestCode, kInvalidUfMessage, false},
        // The default file's "35" is no position in the list: no UF chosen.
        {"no_uf", args({"ativar", "--cnpj", "11222333000181", "--sim"}), kTestCode, kInvalidUfMessage, false},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        const ProgramRun e = runWith(folder, row.command, {}, row.code);
        EXPECT_EQ(e.code, 3) << row.name;
        EXPECT_EQ(QString::fromUtf8(e.err).trimmed(), row.err) << row.name;
        EXPECT_FALSE(folder.anyCall()) << row.name;
        // The refusal comes before the store is changed, so even a valid CNPJ from a refused
        // command is not kept as the next default.
        EXPECT_TRUE(stored(folder, ParameterField::CNPJContribuinte).isEmpty()) << row.name;
    }
}

TEST(AssociateCommand, SendsTheTwentyEightDigitsAndTheSignatureAndStoresThem)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("AssociarAssinatura", "1|13000|0000|Assinatura do AC registrada|||");
    QFile signature(folder.path(QStringLiteral("assinatura.txt")));
    ASSERT_TRUE(signature.open(QIODevice::WriteOnly));
    // Three lines become "ABCD EF": the breaks go and the space after CD stays, just as for the
    // production test.
    signature.write("AB\r\nCD \nEF");
    signature.close();
    ProgramRun e = runWith(folder, {QStringLiteral("associar"), QStringLiteral("--cnpj"), QStringLiteral("11222333000181"),
                                  QStringLiteral("--cnpj-sh"), kCnpjSoftwareHouse, QStringLiteral("--assinatura-arquivo"),
                                  signature.fileName(), QStringLiteral("--sim")},
                         {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The 28 digits are the software house's 14 followed by the taxpayer's 14: 16716114000172,
    // then 11222333000181. The order matters, since nothing separates the two.
    EXPECT_EQ(folder.argumentsReceived("AssociarAssinatura"),
              (QList<QByteArray>{kCode, "1671611400017211222333000181", "ABCD EF"}));
    // The extra code 0000 is left out of the message; the refusal further down shows that another
    // value is printed.
    EXPECT_EQ(e.outText(), QStringLiteral("13000: Assinatura do AC registrada\n"));
    EXPECT_EQ(stored(folder, ParameterField::CNPJSH), kCnpjSoftwareHouse);
    EXPECT_EQ(stored(folder, ParameterField::Assinatura), QStringLiteral("ABCD EF"));
    // The taxpayer's CNPJ is not the association's to store.
    EXPECT_TRUE(stored(folder, ParameterField::CNPJContribuinte).isEmpty());

    // A refusal with its extra code in brackets; the stored values are the defaults now.
    folder.force("AssociarAssinatura", "1|13004|0001|CNPJs da assinatura diferentes|||");
    // The taxpayer's CNPJ is given again because the first run did not store it, while the
    // software house's CNPJ and the signature come from the store.
    e = runWith(folder, args({"associar", "--cnpj", "11222333000181", "--sim"}), {});
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(folder.argumentsReceived("AssociarAssinatura"),
              (QList<QByteArray>{kCode, "1671611400017211222333000181", "ABCD EF"}));
    EXPECT_EQ(QString::fromUtf8(e.err), QStringLiteral("13004: [0001] CNPJs da assinatura diferentes\n"));
}

TEST(AssociateCommand, RefusesWhatThePageRefusesInItsOrder)
{
    struct Row {
        const char* name;
        QStringList command;
        std::optional<QString> code;
        QString err;
    };
    const QString cnpj = QStringLiteral("11222333000181");
    // Where two things are wrong, the expected message shows which check comes first: the
    // taxpayer's CNPJ before the software house's, and the signature file before the code. A
    // signature of spaces alone counts as empty.
    const Row rows[] = {
        {"both_cnpjs_bad", args({"associar", "--cnpj", "1", "--cnpj-sh", "2", "--sim"}), kTestCode,
         kInvalidTaxpayerCnpjMessage},
        {"sh_bad", {QStringLiteral("associar"), QStringLiteral("--cnpj"), cnpj, QStringLiteral("--cnpj-sh"),
                    QStringLiteral("16716114000171"), QStringLiteral("--sim")},
         kTestCode, kInvalidSoftwareHouseCnpjMessage},
        // The file's message comes before the code's.
        {"missing_file", {QStringLiteral("associar"), QStringLiteral("--cnpj"), cnpj, QStringLiteral("--cnpj-sh"), kCnpjSoftwareHouse,
                          QStringLiteral("--assinatura-arquivo"), QStringLiteral("nada.txt"), QStringLiteral("--sim")},
         QStringLiteral("1234567"), QStringLiteral("Arquivo especificado não foi encontrado!")},
        {"short_code", {QStringLiteral("associar"), QStringLiteral("--cnpj"), cnpj, QStringLiteral("--cnpj-sh"), kCnpjSoftwareHouse,
                        QStringLiteral("--assinatura"), QStringLiteral("x"), QStringLiteral("--sim")},
         QStringLiteral("1234567"), kShortCode},
        {"empty_signature", {QStringLiteral("associar"), QStringLiteral("--cnpj"), cnpj, QStringLiteral("--cnpj-sh"),
                             kCnpjSoftwareHouse, QStringLiteral("--assinatura"), QStringLiteral("  "), QStringLiteral("--sim")},
         kTestCode, kEmptySignatureMessage},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        const ProgramRun e = runWith(folder, row.command, {}, row.code);
        EXPECT_EQ(e.code, 3) << row.name;
        EXPECT_EQ(QString::fromUtf8(e.err).trimmed(), row.err) << row.name;
        EXPECT_FALSE(folder.anyCall()) << row.name;
        // The software house's CNPJ is valid in three of the rows, and it must still not be stored
        // when a later check refuses the command.
        EXPECT_TRUE(stored(folder, ParameterField::CNPJSH).isEmpty()) << row.name;
    }
}

TEST(NetworkCommand, SendsTheDocumentOfThePageAndStoresTheSettings)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("ConfigurarInterfaceDeRede", "1|12000|Rede configurada com sucesso|||");
    // Nothing given: the default settings, exactly the default ConfRede.xml's text.
    ProgramRun e = runWith(folder, args({"rede", "--sim"}), {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // With DHCP the address elements are left out altogether, and without a proxy so are the
    // proxy's.
    EXPECT_EQ(folder.argumentsReceived("ConfigurarInterfaceDeRede"),
              (QList<QByteArray>{kCode, "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                                        "<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"}));
    EXPECT_EQ(e.outText(), QStringLiteral("12000: Rede configurada com sucesso\n"));

    e = runWith(folder, args({"rede", "--tipo-lan", "ipfix", "--ip", "10.0.0.5", "--mascara", "255.255.255.0",
                              "--gateway", "10.0.0.1", "--dns1", "10.0.0.1", "--proxy", "1", "--proxy-ip", "10.0.0.9",
                              "--proxy-porta", "3128", "--proxy-usuario", "R&D", "--sim"}),
                {{QStringLiteral("BREVANT_SENHA_PROXY"), QStringLiteral("senha-do-proxy")}});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The type of network is accepted in lower case and sent in capitals. With a fixed address a
    // second DNS that was not given still appears, as an empty element. The ampersand in the
    // user's name is escaped, as XML requires. The proxy password comes from its variable without
    // an option asking for it.
    EXPECT_EQ(folder.argumentsReceived("ConfigurarInterfaceDeRede"),
              (QList<QByteArray>{kCode, "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                                        "<tipoLan>IPFIX</tipoLan><lanIP>10.0.0.5</lanIP><lanMask>255.255.255.0</lanMask>"
                                        "<lanGW>10.0.0.1</lanGW><lanDNS1>10.0.0.1</lanDNS1><lanDNS2></lanDNS2>"
                                        "<proxy>1</proxy><proxy_ip>10.0.0.9</proxy_ip><proxy_porta>3128</proxy_porta>"
                                        "<proxy_user>R&amp;D</proxy_user><proxy_senha>senha-do-proxy</proxy_senha>"
                                        "</config>"}));
    EXPECT_EQ(stored(folder, ParameterField::tipoLan), QStringLiteral("IPFIX"));
    EXPECT_EQ(stored(folder, ParameterField::proxy_senha), QStringLiteral("senha-do-proxy"));
    EXPECT_FALSE(e.out.contains("senha-do-proxy") || e.err.contains("senha-do-proxy"));
    QFile file(folder.path(QStringLiteral("Parametros.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The value read back above is the plain password, so together the two checks show that it is
    // stored and that the file does not hold it in the clear.
    EXPECT_FALSE(file.readAll().contains("senha-do-proxy")) << "stored only protected";

    // --mostrar: the document, its password hidden; nothing sent or stored.
    QFile::remove(folder.path(QStringLiteral("chamadas/ConfigurarInterfaceDeRede.args")));
    e = runWith(folder, args({"rede", "--proxy", "2", "--mostrar"}), {});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    // The stored address settings fill in what was not given, and proxy 2 replaces the stored 1
    // for this document. With it the address, port, user and password of the proxy disappear.
    EXPECT_EQ(e.outText(), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                                        "<tipoLan>IPFIX</tipoLan><lanIP>10.0.0.5</lanIP><lanMask>255.255.255.0</lanMask>"
                                        "<lanGW>10.0.0.1</lanGW><lanDNS1>10.0.0.1</lanDNS1><lanDNS2></lanDNS2>"
                                        "<proxy>2</proxy></config>\n"));
    EXPECT_FALSE(folder.argumentsReceived("ConfigurarInterfaceDeRede"));
    // Still the value of the last command that was sent, so the 2 was used for showing only.
    EXPECT_EQ(stored(folder, ParameterField::proxy), QStringLiteral("1"));
    e = runWith(folder, args({"rede", "--mostrar"}), {});
    // Back on the stored proxy 1 the password element appears again, masked with a fixed text.
    EXPECT_TRUE(e.outText().contains(QStringLiteral("<proxy_senha>********</proxy_senha>"))) << e.out.toStdString();
}

TEST(NetworkCommand, RefusesValuesOutsideThePagesSetsCallingNothing)
{
    struct Row {
        const char* name;
        QStringList command;
        std::optional<QString> code;
        QString err;
    };
    // In short_code the network type is valid and only the code is refused, so it is the row that
    // shows nothing is stored before the code has been checked. The option --proxy-senha demands a
    // password, so without the variable it is refused and no empty password is sent.
    const Row rows[] = {
        {"wifi", args({"rede", "--tipo-inter", "WIFI", "--sim"}), kTestCode,
         QStringLiteral("Valor inválido para --tipo-inter: \"WIFI\" (ETHE).")},
        {"pppoe", args({"rede", "--tipo-lan", "PPPoE", "--sim"}), kTestCode,
         QStringLiteral("Valor inválido para --tipo-lan: \"PPPoE\" (DHCP, IPFIX).")},
        {"proxy_3", args({"rede", "--proxy", "3", "--sim"}), kTestCode,
         QStringLiteral("Valor inválido para --proxy: \"3\" (0 nenhum, 1 com configuração, 2 transparente).")},
        {"short_code", args({"rede", "--tipo-lan", "IPFIX", "--sim"}), QStringLiteral("1234567"), kShortCode},
        {"no_proxy_password", args({"rede", "--proxy-senha", "--sim"}), kTestCode,
         QStringLiteral("Senha do proxy não informada: defina a variável BREVANT_SENHA_PROXY")},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        const ProgramRun e = runWith(folder, row.command, {}, row.code);
        EXPECT_EQ(e.code, 3) << row.name;
        // The start of the message is compared, since the last row's text goes on after the name
        // of the variable.
        EXPECT_TRUE(QString::fromUtf8(e.err).startsWith(row.err)) << row.name << ": " << e.err.toStdString();
        EXPECT_FALSE(folder.anyCall()) << row.name;
        EXPECT_NE(stored(folder, ParameterField::tipoLan), QStringLiteral("IPFIX")) << row.name << ": nothing stored";
    }
}

// Every command that answers for a script takes --json: one object, whose "saida" is the exit code.
TEST(Json, TheLookingCommandsGiveOneObjectWithTheExitCode)
{
    struct Row {
        QStringList command;
        // A value of -1 means that the exit code is not fixed in advance; the object must still
        // agree with whatever the program returned.
        int exit;
        QString member; // one member of the command's own
    };
    const Row rows[] = {
        {args({"consultar", "--json"}), 0, QStringLiteral("retorno")},
        {args({"logs", "--json"}), 0, QStringLiteral("log")},
        // A device not yet activated answers the queries about themselves.
        {args({"sessao", "1", "--json"}), 2, QStringLiteral("retorno")},
        {args({"sessao-fiscal", "--json"}), 2, QStringLiteral("retorno")},
        {args({"verificar", "--json"}), -1, QStringLiteral("linha")}, // whatever state it finds
    };
    // One emulated device serves all the rows, one command after another. Commands that change the
    // device would not fit in this table, since a later row would depend on them.
    CliFolder folder;
    folder.addEmulator();
    for (const Row& row : rows) {
        const ProgramRun e = folder.run(row.command);
        const std::string name = row.command.join(' ').toStdString();
        if (row.exit >= 0) {
            EXPECT_EQ(e.code, row.exit) << name << ": " << e.err.toStdString();
        }
        const QJsonObject o = jsonOf(e);
        // The default of -1 keeps a missing member from being read as 0 and taken for a success.
        EXPECT_EQ(o.value(QStringLiteral("saida")).toInt(-1), e.code) << name;
        EXPECT_TRUE(o.contains(row.member)) << name << ": " << e.out.toStdString();
        expectNoSecret(e);
    }
    // A check that cannot be made is UNKNOWN in the object too.
    CliFolder none;
    const ProgramRun e = none.run(args({"verificar", "--json"}));
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(jsonOf(e).value(QStringLiteral("estado")).toString(), QStringLiteral("UNKNOWN"));
}

} // namespace
