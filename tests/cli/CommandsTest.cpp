/*
 * Runs the program's commands in processes of their own and checks the exit code, both output
 * streams, the files written and what the device library received. A test makes a CliFolder,
 * places a library, forces answers before the run and reads the library's records after it. Row
 * tables use a new folder per row, so nothing carries over; the hostile answers share one folder
 * per command. Outside verificar, 0 stands for an accepted answer, 2 for a refusal and 3 for no
 * usable answer or output.
 */
#include "tests/cli/CliProgram.h"
#include "platform/DeviceLock.h"
#include "tests/cli/StatusSamples.h"
#include "tests/harness/TestProgram.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Expected with the same bytes in the UTF-8 output and in the Latin-1 file, which holds as long as
// the line is plain ASCII.
const QByteArray kRule = kRulerLine.toLatin1();

// The code the test uses never shows in what the program writes.
void expectNoCode(const ProgramRun& e)
{
    EXPECT_FALSE(e.out.contains(kTestCode.toUtf8())) << e.out.toStdString();
    EXPECT_FALSE(e.err.contains(kTestCode.toUtf8())) << e.err.toStdString();
}

// The 23 labels of a status answer. The JSON test compares this count with the object's keys, so
// an extra key fails as surely as a missing one.
const QStringList kLabels = {
    "NSERIE",     "TIPO_LAN",   "LAN_IP",          "LAN_MAC",       "LAN_MASK",      "LAN_GW",
    "LAN_DNS_1",  "LAN_DNS_2",  "STATUS_LAN",      "NIVEL_BATERIA", "MT_TOTAL",      "MT_USADA",
    "DH_ATUAL",   "VER_SB",     "VER_LAYOUT",      "ULTIMO_CF-E-SAT", "LISTA_INICIAL", "LISTA_FINAL",
    "DH_CFe",     "DH_ULTIMA",  "CERT_EMISSAO",    "CERT_VENCIMENTO", "ESTADO_OPERACAO"};

TEST(QueryCommand, PrintsTheCodeAndMessageWithTheExitCodeOfTheAnswer)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> answer; // nothing: the simulated device answers; empty array + null flag below
        // Calls forceNull(); the program then reports that no answer came back, unlike a text it
        // cannot read, which it calls ilegível.
        bool nullAnswer;
        int exit;
        QString out;
        QString err; // a part of standard error
    };
    // In the busy answer an extra field 0000 stands between code and message: the message shown is
    // the text after it, while in the unknown error it is the field right after the code.
    const Row rows[] = {
        {"device", std::nullopt, false, 0, QStringLiteral("08000: SAT em operação\n"), QString()},
        {"busy_with_extra_code", QByteArray("1|08098|0000|SAT em processamento. Tente novamente.||"), false, 2,
         QStringLiteral("08098: SAT em processamento. Tente novamente.\n"), QString()},
        {"unknown_error", QByteArray("1|08099|Erro desconhecido||"), false, 2,
         QStringLiteral("08099: Erro desconhecido\n"), QString()},
        {"null_answer", std::nullopt, true, 3, QString(), QStringLiteral("não devolveu resposta a \"ConsultarSAT\"")},
        {"only_a_bar", QByteArray("|"), false, 3, QString(), QStringLiteral("Resposta do SAT ilegível: \"|\"")},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        // Without a forced answer the library passes the call on, so the text comes from the
        // simulated device.
        if (row.answer)
            folder.force("ConsultarSAT", *row.answer);
        if (row.nullAnswer)
            folder.forceNull("ConsultarSAT");
        // No activation code is given: consultar works without one, unlike status.
        const ProgramRun e = folder.run({QStringLiteral("consultar")}, std::nullopt);
        EXPECT_TRUE(e.exited) << row.name;
        EXPECT_EQ(e.code, row.exit) << row.name;
        EXPECT_EQ(e.outText(), row.out) << row.name;
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(row.err)) << row.name << ": " << e.err.toStdString();
    }
}

TEST(QueryCommand, WithoutALibraryOrWithOneThatCrashesEndsWithThree)
{
    CliFolder none;
    ProgramRun e = none.run({QStringLiteral("consultar")});
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(e.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(e.err).startsWith(QStringLiteral("Biblioteca do SAT não encontrada"))) << e.err.toStdString();

    CliFolder crashing;
    crashing.addLibrary(QStringLiteral(FAULTY_SAT_CRASH_PATH));
    e = crashing.run({QStringLiteral("consultar")});
    // The crash happens inside the library, yet the program has to end by itself with a message; a
    // death by signal would leave exited false.
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(QString::fromUtf8(e.err).contains(QStringLiteral("A DLL do SAT falhou durante \"ConsultarSAT\"")))
        << e.err.toStdString();
}

TEST(QueryCommand, RunsWithNoDisplayAtAll)
{
    CliFolder folder;
    folder.addEmulator();
    // Kept in a variable so that the environment checked below is the very one the process gets;
    // run() would build its own.
    const QProcessEnvironment env = folder.environment();
    ASSERT_FALSE(env.contains(QStringLiteral("DISPLAY")));
    ASSERT_FALSE(env.contains(QStringLiteral("WAYLAND_DISPLAY")));
    ASSERT_FALSE(env.contains(QStringLiteral("QT_QPA_PLATFORM")));
    const auto process = folder.start({QStringLiteral("consultar")}, env);
    const ProgramRun e = CliFolder::wait(*process);
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.outText(), QStringLiteral("08000: SAT em operação\n"));
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
}

TEST(Status, ListsTheFieldsAsTheStatusPageDoes)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("ConsultarStatusOperacional", statusAnswer());
    const ProgramRun e = folder.run({QStringLiteral("status")});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    EXPECT_EQ(e.outText(), kStatusListing.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The code has to reach the library although expectNoCode() finds it in neither stream.
    EXPECT_EQ(folder.codeReceived("ConsultarStatusOperacional"), kTestCode.toUtf8());
    expectNoCode(e);
}

TEST(Status, TheSimulatedDeviceListsItsSerialNumberAndState)
{
    CliFolder folder;
    folder.addEmulator();
    const ProgramRun e = folder.run({QStringLiteral("status")});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    const QStringList lines = e.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Stops here on a wrong count, since first() and last() need a list that is not empty. The
    // number equals the size of kLabels.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines.first(), QStringLiteral(" NSERIE ........... 900000001"));
    EXPECT_EQ(lines.last(), QStringLiteral(" ESTADO_OPERACAO .. DESBLOQUEADO"));
}

TEST(Status, ErrorAnswersAndUnreadableValues)
{
    struct Row {
        const char* name;
        QByteArray answer;
        int exit;
        // Counted as line breaks; 22 is the full listing of 23 fields without its last line.
        int lines;   // lines of standard output
        QString err; // a part of standard error
    };
    // The state is the last field, so replacing or removing the last entry damages the state
    // alone.
    QList<QByteArray> notANumber = statusFields();
    notANumber.last() = "X";
    QList<QByteArray> withoutState = statusFields();
    withoutState.removeLast();
    // A state that is present but unreadable still lets the 22 fields before it be printed, while
    // a missing field stops the listing before its first line. Both end with 3, because the status
    // was not fully read.
    const Row rows[] = {
        {"wrong_code", "1|10001|Código de ativação inválido||", 2, 0, QStringLiteral("10001: Código de ativação inválido")},
        {"state_not_a_number", statusAnswer(notANumber), 3, 22,
         QStringLiteral("ESTADO_OPERACAO não é um número (\"X\")")},
        {"empty", "", 3, 0, QStringLiteral("Resposta do SAT ilegível")},
        // A success that lacks the fields of the listing is no status.
        {"success_without_fields", "1|10000|Resposta com Sucesso||", 3, 0,
         QStringLiteral("Resposta do SAT incompleta: NSERIE ausente.")},
        {"success_without_the_state", statusAnswer(withoutState), 3, 0,
         QStringLiteral("Resposta do SAT incompleta: ESTADO_OPERACAO ausente.")},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        folder.force("ConsultarStatusOperacional", row.answer);
        const ProgramRun e = folder.run({QStringLiteral("status")});
        EXPECT_EQ(e.code, row.exit) << row.name;
        EXPECT_EQ(e.outText().count(QLatin1Char('\n')), row.lines) << row.name;
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(row.err)) << row.name << ": " << e.err.toStdString();
    }
}

// What the device sends reaches a terminal only as text: escape sequences, C1 controls and line
// separators become U+FFFD in what is printed for a person and \u escapes in JSON.
TEST(Output, DeviceTextCannotDriveTheTerminal)
{
    // Holds ESC, the C1 control U+009B, the line separator U+2028, U+0085 and BEL. The literal is
    // cut after some escapes because a hexadecimal escape takes in every hex digit that follows:
    // \x9b31 would be read as one number.
    const QByteArray hostile = "A\x1b[2JB\xc2\x9b" "31mC\xe2\x80\xa8" "D\xc2\x85" "E\x07";
    QList<QByteArray> fields = statusFields();
    fields[0] = hostile;
    struct Row {
        const char* name;
        const char* function;
        QByteArray answer;
        QStringList args;
    };
    // The text arrives by different paths: as the message of an accepted answer, as the message of
    // a refused one, as a status field in both formats, and inside the raw answer that sessao
    // prints.
    const Row rows[] = {
        {"consultar", "ConsultarSAT", "1|08000|" + hostile + "||", {QStringLiteral("consultar")}},
        {"consultar_refused", "ConsultarSAT", "1|08099|" + hostile + "||", {QStringLiteral("consultar")}},
        {"status", "ConsultarStatusOperacional", statusAnswer(fields), {QStringLiteral("status")}},
        {"status_json", "ConsultarStatusOperacional", statusAnswer(fields),
         {QStringLiteral("status"), QStringLiteral("--json")}},
        {"sessao", "ConsultarNumeroSessao", "654321|11000|" + hostile + "||", {QStringLiteral("sessao"), QStringLiteral("7")}},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        folder.force(row.function, row.answer);
        const ProgramRun e = folder.run(row.args);
        // Both streams end up on the user's terminal, so the controls are searched for in the two
        // together.
        const QByteArray printed = e.out + e.err;
        for (const QByteArray& control : {QByteArray("\x1b"), QByteArray("\xc2\x9b"), QByteArray("\xe2\x80\xa8"),
                                          QByteArray("\xc2\x85"), QByteArray("\x07")})
            EXPECT_FALSE(printed.contains(control)) << row.name << ": " << printed.toHex().toStdString();
        // The rest of the text is still there.
        EXPECT_TRUE(printed.contains("[2JB")) << row.name << ": " << printed.toStdString();
        if (QByteArray(row.name) == "status_json")
            EXPECT_TRUE(e.out.contains("\\u009b31mC\\u2028D\\u0085E\\u0007")) << e.out.toStdString();
        else
            EXPECT_TRUE(printed.contains("A\xef\xbf\xbd[2JB\xef\xbf\xbd" "31mC")) << row.name << ": " << printed.toStdString();
    }
}

// Output that cannot be written is no answer: reported, exit 3.
TEST(Output, WhatCannotBeWrittenEndsWithThree)
{
    for (const QString& command : {QStringLiteral("consultar"), QStringLiteral("logs")}) {
        CliFolder folder;
        folder.addEmulator();
        // Built by hand because start() leaves no chance to redirect standard output before the
        // process begins; the folder only supplies the program and the environment.
        QProcess process;
        process.setProcessEnvironment(folder.environment());
        // Linux lets this device be opened but refuses writes to it with "no space left", so the
        // failure comes when the output is written or flushed, as on a full disk.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        QStringList words = programCommand(folder.path(QStringLiteral("brevant")));
        const QString program = words.takeFirst();
        process.start(program, words << command);
        process.closeWriteChannel();
        const ProgramRun e = CliFolder::wait(process);
        EXPECT_TRUE(e.exited) << command.toStdString();
        EXPECT_EQ(e.code, 3) << command.toStdString();
        EXPECT_TRUE(e.err.contains("Não foi possível escrever a saída")) << e.err.toStdString();
    }
}

TEST(Status, JsonHasEveryLabelWithDatesNumbersAndTheState)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("ConsultarStatusOperacional", statusAnswer());
    const ProgramRun e = folder.run({QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_EQ(e.code, 0) << e.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(e.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << e.out.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o.keys().size(), kLabels.size());
    for (const QString& label : kLabels)
        EXPECT_TRUE(o.contains(label)) << label.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("NSERIE")), QJsonValue(QStringLiteral("900004019")));
    EXPECT_EQ(o.value(QStringLiteral("STATUS_LAN")), QJsonValue(QStringLiteral("NÃO CONECTADO")));
    // Dates with a time are written in ISO 8601 form without a zone, dates alone as yyyy-MM-dd,
    // and this sample's DH_CFe as null.
    EXPECT_EQ(o.value(QStringLiteral("DH_ATUAL")), QJsonValue(QStringLiteral("2015-09-12T11:33:21")));
    EXPECT_EQ(o.value(QStringLiteral("DH_CFe")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(o.value(QStringLiteral("CERT_VENCIMENTO")), QJsonValue(QStringLiteral("2020-07-08")));
    // Sizes are numbers of bytes: 4 GiB is 4294967296 and 260 MiB is 272629760.
    EXPECT_EQ(o.value(QStringLiteral("MT_TOTAL")), QJsonValue(4.0 * 1024 * 1024 * 1024));
    EXPECT_EQ(o.value(QStringLiteral("MT_USADA")), QJsonValue(260.0 * 1024 * 1024));
    EXPECT_EQ(o.value(QStringLiteral("ESTADO_OPERACAO")),
              QJsonValue(QJsonObject{{QStringLiteral("codigo"), 3}, {QStringLiteral("nome"), QStringLiteral("BLOQUEIO AUTONOMO")}}));
    EXPECT_EQ(o.value(QStringLiteral("ULTIMO_CF-E-SAT")),
              QJsonValue(QStringLiteral("35150911222333000181599000040190000723645636")));
}

// Puts the log into field 5, counting from 0: session, code, message, two empty fields, log.
// Base64 uses neither bars nor line breaks here, so a log that contains both passes through the
// split unharmed.
QByteArray logAnswer(const QByteArray& log)
{
    return "123456|15000|Transferência completa|||" + log.toBase64();
}

// Stands before the SAT lines of the sample. The SuperLog extract drops it and puts three spaces
// in its place.
const QByteArray kStamp = "2024-03-15 14:30:05.123|";

TEST(Logs, PrintsTheLogAndSavesTheBytesTheLogPageSaves)
{
    // Covers what the conversion can get wrong: lines without a stamp, accented letters, text
    // before and after the SuperLog block, and a last line without a line break.
    const QByteArray log = "um\nfunção\n" + kStamp + "SAT|info|==================== SuperLog =====================\n"
                           + kStamp + "SAT|info|Situação\n" + kStamp
                           + "SAT|info|===================================================\nfim";
    struct Row {
        const char* name;
        QStringList args;
        QByteArray out;
        // Exact bytes of log.txt, in Latin-1 with CRLF; empty when the run must not create the
        // file.
        QByteArray file;
    };
    // The whole log gets a line break after fim and then the ruler line; the extract gets neither
    // ruler nor surrounding text but starts with an empty line. In the files ç and ã are single
    // bytes, E7 and E3.
    const Row rows[] = {
        {"whole", {QStringLiteral("logs")}, log + "\n" + kRule + "\n", QByteArray()},
        {"whole_to_a_file", {QStringLiteral("logs"), QStringLiteral("-o"), QStringLiteral("log.txt")}, QByteArray(),
         "um\r\nfun\xe7\xe3o\r\n" + kStamp + "SAT|info|==================== SuperLog =====================\r\n" + kStamp
             + "SAT|info|Situa\xe7\xe3o\r\n" + kStamp + "SAT|info|===================================================\r\nfim\r\n"
             + kRule + "\r\n"},
        {"superlog", {QStringLiteral("logs"), QStringLiteral("--superlog")},
         "\n   SAT|info|==================== SuperLog =====================\n   SAT|info|Situação\n"
         "   SAT|info|===================================================\n",
         QByteArray()},
        {"superlog_to_a_file", {QStringLiteral("logs"), QStringLiteral("--superlog"), QStringLiteral("--saida"), QStringLiteral("log.txt")},
         QByteArray(),
         "\r\n   SAT|info|==================== SuperLog =====================\r\n   SAT|info|Situa\xe7\xe3o\r\n"
         "   SAT|info|===================================================\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CliFolder folder;
        folder.addForcing();
        folder.force("ExtrairLogs", logAnswer(log));
        const ProgramRun e = folder.run(row.args);
        EXPECT_EQ(e.code, 0) << e.err.toStdString();
        EXPECT_EQ(e.out, row.out);
        QFile file(folder.path(QStringLiteral("log.txt")));
        if (row.file.isEmpty()) {
            EXPECT_FALSE(file.exists());
        } else {
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), row.file);
        }
        expectNoCode(e);
    }
}

TEST(Logs, RefusalsAndFilesThatCannotBeWritten)
{
    struct Row {
        const char* name;
        QByteArray answer;
        QStringList args;
        int exit;
        QString err;
    };
    // The last two answers are good: the exit code is 3 because the log could not be put where the
    // user asked.
    const Row rows[] = {
        {"wrong_code", "1|15001|Código de ativação inválido||", {QStringLiteral("logs")}, 2,
         QStringLiteral("15001: Código de ativação inválido")},
        {"no_log_field", "1|15000|Transferência completa||", {QStringLiteral("logs")}, 3,
         QStringLiteral("sem o log (campo 5)")},
        {"folder_missing", logAnswer("x"), {QStringLiteral("logs"), QStringLiteral("-o"), QStringLiteral("nao/existe/log.txt")},
         3, QStringLiteral("Erro ao tentar salvar o arquivo: nao/existe/log.txt")},
        {"empty_name", logAnswer("x"), {QStringLiteral("logs"), QStringLiteral("-o"), QString()}, 3,
         QStringLiteral("O nome do arquivo não foi especificado")},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        folder.force("ExtrairLogs", row.answer);
        const ProgramRun e = folder.run(row.args);
        EXPECT_EQ(e.code, row.exit) << row.name;
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(row.err)) << row.name << ": " << e.err.toStdString();
    }
}

// A link another user planted in a folder others may write (open to all, or a group's
// collector folder) is not followed (it would overwrite the file it names); the refusal reaches
// the user as any write error does.
TEST(Logs, ANeighboursLinkInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner takes the super-user";
    // Three ways to let others write: open to all with the sticky bit, open to all, and open to
    // the group. The mode is set by chmod() after mkdir(), because the process's umask would cut
    // bits from the mode of a newly made folder.
    for (const mode_t mode : {mode_t(01777), mode_t(0777), mode_t(0775)}) {
        SCOPED_TRACE(::testing::Message() << "folder mode " << std::oct << mode);
        CliFolder folder;
        folder.addForcing();
        folder.force("ExtrairLogs", logAnswer("x"));
        const QString pub = folder.path(QStringLiteral("pub"));
        const QString victim = folder.path(QStringLiteral("bashrc"));
        QFile original(victim);
        const QString link = pub + QStringLiteral("/sat.log");
        // A folder that could not be laid out is this mode's failure; the other modes still run.
        const bool laidOut = QDir().mkdir(pub) && ::chmod(QFile::encodeName(pub).constData(), mode) == 0
                             && original.open(QIODevice::WriteOnly) && original.write("meu") == 3;
        original.close();
        // lchown() changes the owner of the link itself; chown() would follow it and change the
        // file it names.
        const bool linked = laidOut && QFile::link(victim, link)
                            && ::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0;
        EXPECT_TRUE(linked) << "the shared folder and its link could not be made";
        if (!linked)
            continue;

        const ProgramRun e = folder.run({QStringLiteral("logs"), QStringLiteral("-o"), QStringLiteral("pub/sat.log")});
        EXPECT_EQ(e.code, 3);
        EXPECT_EQ(QString::fromUtf8(e.err),
                  QStringLiteral("Erro ao tentar salvar o arquivo: pub/sat.log (pub/sat.log é um link simbólico de outro "
                                 "usuário numa pasta que outros podem alterar: não foi seguido)\n"));
        EXPECT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), QByteArray("meu"));
    }
}

// A stored sale: the CF-e in Base64 between the first five and the last five fields.
const QByteArray kCFe = "<CFe><infCFe Id=\"CFe1\">\n<xNome>Padaria Situação</xNome>\r\n</infCFe></CFe>";
// The extra field 0000 moves the later ones on by one. Counting from 0, the CF-e is field 6 and
// the key that starts with CFe is field 8.
const QByteArray kSale = "654321|06000|0000|Emitido com sucesso + conteúdo notas.|||" + kCFe.toBase64()
                         + "|20240101120000|CFe35240111222333000181599000000010000011234567|1.00||assinatura";

TEST(SessionCommand, PrintsTheStoredAnswerAndWritesTheCfeAsTheProgramWritesCfeXml)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("ConsultarNumeroSessao", kSale);
    const ProgramRun e = folder.run({QStringLiteral("sessao"), QStringLiteral("000123"), QStringLiteral("--cfe"),
                                   QStringLiteral("venda.xml")});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    EXPECT_EQ(e.out, kSale + "\n");
    QFile cfe(folder.path(QStringLiteral("venda.xml")));
    ASSERT_TRUE(cfe.open(QIODevice::ReadOnly));
    // The bare LF after the first line becomes CRLF, the CRLF already there is not doubled, and
    // the text ends with a CRLF. Unlike the log file this one stays UTF-8.
    EXPECT_EQ(cfe.readAll(), "<CFe><infCFe Id=\"CFe1\">\r\n<xNome>Padaria Situação</xNome>\r\n</infCFe></CFe>\r\n");
    expectNoCode(e);
}

TEST(SessionCommand, RefusalsOfTheDeviceAndBadInput)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> answer; // nothing: the simulated device answers
        QStringList args;
        int exit;
        QString err;
        // Whether venda.xml may exist afterwards; a refused or incomplete sale must not leave a
        // partial file.
        bool fileWritten;
    };
    // An answer that is stored but not a sale counts as a refusal, 2; a sale whose key is missing
    // is an answer that cannot be used, 3. Input without a valid number ends with 3 and the text
    // of the session check.
    const Row rows[] = {
        // A device that is not activated answers about the query itself.
        {"not_activated", std::nullopt, {QStringLiteral("sessao"), QStringLiteral("123")}, 2,
         QStringLiteral("11002: SAT ainda não ativado"), false},
        {"not_a_sale_with_cfe", QByteArray("654321|09000|Emitido com sucesso|||x|y|z|w"),
         {QStringLiteral("sessao"), QStringLiteral("123"), QStringLiteral("--cfe"), QStringLiteral("venda.xml")}, 2,
         QStringLiteral("não é de uma venda emitida (09000)"), false},
        {"sale_without_key", QByteArray("654321|06000|0000|Emitido|||x"),
         {QStringLiteral("sessao"), QStringLiteral("123"), QStringLiteral("--cfe"), QStringLiteral("venda.xml")}, 3,
         QStringLiteral("chave de acesso"), false},
        {"letters", std::nullopt, {QStringLiteral("sessao"), QStringLiteral("12a")}, 3,
         QStringLiteral("Número de sessão consultada inválida."), false},
        // Any whole number goes to the device, as the session query page sends it: the device
        // judges a number it never gave (here it answers about the query itself).
        {"seven_digits", std::nullopt, {QStringLiteral("sessao"), QStringLiteral("1234567")}, 2,
         QStringLiteral("11002: SAT ainda não ativado"), false},
        {"no_number", std::nullopt, {QStringLiteral("sessao")}, 3, QStringLiteral("Número de sessão consultada inválida."),
         false},
    };
    for (const Row& row : rows) {
        CliFolder folder;
        folder.addForcing();
        if (row.answer)
            folder.force("ConsultarNumeroSessao", *row.answer);
        const ProgramRun e = folder.run(row.args);
        EXPECT_TRUE(e.exited) << row.name;
        EXPECT_EQ(e.code, row.exit) << row.name;
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(row.err)) << row.name << ": " << e.err.toStdString();
        EXPECT_EQ(QFile::exists(folder.path(QStringLiteral("venda.xml"))), row.fileWritten) << row.name;
    }
}

// The activation code: from the environment first, then a file only its owner can read; never
// from a terminal-less standard input; never shown.
TEST(ActivationCode, SourcesInOrderAndRefusals)
{
    // What stands at codigo.txt: an ordinary file, a folder, a FIFO, or a file given to another
    // user.
    enum Kind { File, Folder, Fifo, OtherOwner };
    struct Row {
        const char* name;
        std::optional<QString> env;
        std::optional<QByteArray> file; // written to codigo.txt
        // Permission bits of codigo.txt. A negative mode also means that --codigo-arquivo is not
        // passed at all; with 0 and no file the option names a file that does not exist.
        int mode;
        int exit;
        std::optional<QByteArray> received; // what the library got; nothing: not called
        QString err;
        Kind kind = File;
    };
    const QByteArray code = kTestCode.toUtf8();
    const QString writableByOthers = QStringLiteral("pode ser alterado por outros usuários");
    // In the first row the option names a missing file, yet the run succeeds: the environment is
    // taken before the file is looked at. The short code has seven characters once its spaces are
    // gone, and is refused before the library is called.
    const Row rows[] = {
        {"environment_trimmed", QStringLiteral("  ") + kTestCode + QStringLiteral("\t"), std::nullopt, 0, 0, code,
         QString()},
        {"file_of_the_owner", std::nullopt, code + "\nsegunda linha\n", 0600, 0, code, QString()},
        {"environment_before_file", kTestCode, QByteArray("outro-codigo-99\n"), 0600, 0, code, QString()},
        {"file_readable_by_group", std::nullopt, code + "\n", 0640, 3, std::nullopt, QStringLiteral("chmod 600")},
        {"file_readable_by_others", std::nullopt, code + "\n", 0604, 3, std::nullopt,
         QStringLiteral("pode ser lido por outros usuários")},
        {"file_missing", std::nullopt, std::nullopt, 0, 3, std::nullopt, QStringLiteral("Não foi possível ler o arquivo")},
        {"nothing_and_no_terminal", std::nullopt, std::nullopt, -1, 3, std::nullopt,
         QStringLiteral("Código de ativação não informado")},
        {"short_after_trimming", QStringLiteral(" 1234567 "), std::nullopt, -1, 3, std::nullopt, kShortCode},
        // Someone else could put another code there: refused as ssh refuses such a key file.
        {"file_writable_by_others", std::nullopt, code + "\n", 0602, 3, std::nullopt, writableByOthers},
        {"file_writable_by_group", std::nullopt, code + "\n", 0620, 3, std::nullopt, writableByOthers},
        {"file_writable_by_both", std::nullopt, code + "\n", 0622, 3, std::nullopt, writableByOthers},
        {"folder", std::nullopt, std::nullopt, 0700, 3, std::nullopt, QStringLiteral("é uma pasta"), Folder},
        // Opening a FIFO waits for a writer: it must be refused without hanging.
        {"fifo", std::nullopt, std::nullopt, 0600, 3, std::nullopt, QStringLiteral("não é um arquivo comum"), Fifo},
        {"file_of_another_user", std::nullopt, code + "\n", 0600, 3, std::nullopt,
         QStringLiteral("pertence a outro usuário"), OtherOwner},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CliFolder folder;
        folder.addForcing();
        folder.force("ConsultarStatusOperacional", statusAnswer());
        QStringList args{QStringLiteral("status")};
        const QByteArray codeFile = QFile::encodeName(folder.path(QStringLiteral("codigo.txt")));
        // A code file that could not be made is this row's failure; the other rows still run.
        bool made = true;
        if (row.kind == Folder)
            made = ::mkdir(codeFile.constData(), mode_t(row.mode)) == 0;
        if (row.kind == Fifo)
            made = ::mkfifo(codeFile.constData(), mode_t(row.mode)) == 0;
        if (row.mode >= 0) {
            args << QStringLiteral("--codigo-arquivo") << folder.path(QStringLiteral("codigo.txt"));
            if (row.file) {
                QFile f(folder.path(QStringLiteral("codigo.txt")));
                made = f.open(QIODevice::WriteOnly) && f.write(*row.file) == row.file->size();
                f.close();
                // Set after closing, with chmod(), so the umask has no say in the bits the row
                // asks for.
                made = made && ::chmod(QFile::encodeName(f.fileName()).constData(), mode_t(row.mode)) == 0;
            }
        }
        EXPECT_TRUE(made) << "the code file could not be made";
        if (!made)
            continue;
        // Comes last, since the file's content and mode are set while the test still owns it.
        if (row.kind == OtherOwner && ::chown(codeFile.constData(), ::geteuid() + 4242, ::getegid()) != 0) {
            // Only root can give a file away.
            std::cout << row.name << ": skipped, the test cannot give a file to another user\n";
            continue;
        }
        const ProgramRun e = folder.run(args, row.env);
        EXPECT_EQ(e.code, row.exit) << e.err.toStdString();
        EXPECT_EQ(folder.codeReceived("ConsultarStatusOperacional"), row.received);
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(row.err)) << e.err.toStdString();
        expectNoCode(e);
    }
}

// Reads what the program writes to its terminal until `until` shows (or the program ends);
// false when neither happens in time.
bool readTerminal(int master, QByteArray* seen, const QByteArray& until, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    // With an empty until the loop goes on to the end of the program. The search covers everything
    // seen so far, so a prompt split over two reads is still found.
    while (until.isEmpty() || !seen->contains(until)) {
        pollfd p{master, POLLIN, 0};
        // One deadline holds for the whole call: every pass gives poll() only the time that is
        // left.
        const int left = int(timeoutMs - timer.elapsed());
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // On Linux a read from the master side fails once the last user of the other side is gone.
        // That is the wished end for an empty until, and a failure while a text is still awaited.
        if (n <= 0)
            return until.isEmpty(); // the program ended: its side of the terminal is closed
        seen->append(buffer, n);
    }
    return true;
}

// Typed as asked, and typed after the program was stopped and continued: a shell turns echo back
// on when a job stops (Ctrl-Z) and does not turn it off again on `fg`.
class TerminalPrompt : public ::testing::TestWithParam<bool> {};

TEST_P(TerminalPrompt, AsksWithoutEcho)
{
    const bool stopAndContinue = GetParam();
    CliFolder folder;
    folder.addForcing();
    folder.force("ConsultarStatusOperacional", statusAnswer());
    // Everything the child needs is made before the fork.
    const QProcessEnvironment env = folder.environment(std::nullopt);
    // After a fork the child should call nothing that may allocate, so the environment and
    // arguments are turned into plain C arrays beforehand and the child only calls execve() and
    // _exit().
    QList<QByteArray> envText;
    for (const QString& key : env.keys())
        envText << (key + QLatin1Char('=') + env.value(key)).toLocal8Bit();
    // Holds pointers into envText, which must stay alive and unchanged until the child has
    // replaced itself. execve() finds the end by the null pointer added last.
    std::vector<char*> envp;
    for (QByteArray& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QList<QByteArray> words;
    for (const QString& word : programCommand(folder.path(QStringLiteral("brevant"))))
        words << QFile::encodeName(word);
    words << "status";
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray program = words.first();

    int master = -1;
    // The child gets a new terminal as its standard streams and controlling terminal; master is
    // the test's end, from which it reads the screen and on which it types. QProcess gives no
    // terminal, so CliFolder::start() cannot serve here.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execve(program.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    QByteArray seen;
    // What is typed while echo is still on would be shown, so the test waits for the prompt first.
    const bool asked = readTerminal(master, &seen, "Código de ativação do SAT: ");
    if (asked && stopAndContinue) {
        ::kill(pid, SIGSTOP);
        // WUNTRACED makes waitpid() return for a stopped child too, so the terminal is changed
        // only after the stop has taken effect.
        int stopped = 0;
        ::waitpid(pid, &stopped, WUNTRACED);
        EXPECT_TRUE(WIFSTOPPED(stopped));
        // What the shell does to its terminal while the job is stopped.
        termios mode{};
        ::tcgetattr(master, &mode);
        mode.c_lflag |= ECHO;
        ::tcsetattr(master, TCSANOW, &mode);
        ::kill(pid, SIGCONT);
        // The program turns echo off again once it runs.
        QElapsedTimer timer;
        timer.start();
        // Polls every 10 ms for at most 10 s, because sending SIGCONT returns before the program
        // has run again. Typing earlier could show the code.
        do {
            ::usleep(10000);
            ::tcgetattr(master, &mode);
        } while ((mode.c_lflag & ECHO) && timer.elapsed() < 10000);
        EXPECT_FALSE(mode.c_lflag & ECHO) << "echo is still on after the program continued";
    }
    if (asked) {
        const QByteArray typed = kTestCode.toUtf8() + "\n";
        EXPECT_EQ(::write(master, typed.constData(), size_t(typed.size())), typed.size());
        // Reads on until the program ends, so seen holds the complete output for the checks below.
        readTerminal(master, &seen, QByteArray());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // Checked after the child has been waited for and the master closed, because a failed ASSERT
    // leaves the test at once.
    ASSERT_TRUE(asked) << seen.toStdString();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen.toStdString();
    EXPECT_TRUE(seen.contains(" ESTADO_OPERACAO .. BLOQUEIO AUTONOMO")) << seen.toStdString();
    // Not echoed: the terminal never shows what was typed.
    EXPECT_FALSE(seen.contains(kTestCode.toUtf8())) << seen.toStdString();
    EXPECT_EQ(folder.codeReceived("ConsultarStatusOperacional"), kTestCode.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(ActivationCode, TerminalPrompt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return std::string(paramInfo.param ? "stopped_and_continued" : "typed_at_once");
                         });

// Once read, the code is not left where the library, a child process or another process of the
// same user could read it: the variable is gone (from /proc/PID/environ too) and the process
// cannot be dumped or traced.
TEST(ActivationCode, TheCodeLeavesTheEnvironmentAndTheProcessCannotBeDumped)
{
    CliFolder folder;
    // This library answers with what it could find out itself, so its message is the test's
    // measurement.
    folder.addLibrary(QStringLiteral(SPY_SAT_PATH));
    const ProgramRun e = folder.run({QStringLiteral("status")});
    // The report travels in a refusal, 10001, which is why the run ends with 2 and prints it on
    // standard error.
    EXPECT_EQ(e.code, 2) << e.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(e.err).trimmed(), QStringLiteral("10001: variavel=(nenhuma);despejavel=0;environ=0"));
}

// Each run is a new process: the numbers the device saw lately are kept for the user, so a run
// never hands the device one of its last 100 numbers, whatever the time of day.
TEST(Sessions, NumbersAreKeptAcrossRunsAndNeverRepeated)
{
    CliFolder folder;
    folder.addForcing();
    folder.force("ConsultarSAT", "1|08000|SAT em operação||");
    // The file as an earlier run left it, and one more number a run received.
    QStringList earlier;
    // Gives 100 different six-digit numbers, from 009973 for i = 1 to 997300 for i = 100, so the
    // kept list starts out full.
    for (int i = 1; i <= 100; ++i)
        earlier << QStringLiteral("%1").arg(i * 9973, 6, 10, QLatin1Char('0'));
    // environment() points XDG_STATE_HOME at estado, which is where the program looks for its own
    // folder.
    QDir().mkpath(folder.path(QStringLiteral("estado/brevant")));
    QFile kept(folder.path(QStringLiteral("estado/brevant/sessoes-recentes")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write((earlier.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    kept.close();
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(folder.run({QStringLiteral("consultar")}).code, 0);
    // Written by the library, one line per call, so it shows the numbers the device side really
    // received.
    QFile received(folder.path(QStringLiteral("chamadas/ConsultarSAT.sessoes")));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    const QStringList numbers = QString::fromLatin1(received.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(numbers.size(), 3);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QStringList now = QString::fromLatin1(kept.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last 100: the three new ones at the end, the oldest three gone.
    ASSERT_EQ(now.size(), 100);
    // Three runs push out three: entries 97 to 99 are the new numbers in the order received, and
    // the first 97 are the earlier list from its fourth entry on.
    EXPECT_EQ(now.mid(97), numbers);
    EXPECT_EQ(now.mid(0, 97), earlier.mid(3));
    for (const QString& n : numbers)
        EXPECT_FALSE(earlier.contains(n)) << n.toStdString();
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 3);
    // Only the user may read them.
    EXPECT_EQ(QFileInfo(folder.path(QStringLiteral("estado/brevant"))).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST(ActivationCode, ChecksWithoutACodeSayUnknown)
{
    CliFolder folder;
    folder.addForcing();
    // verificar speaks to a monitoring system, so its failure is a status line on standard output,
    // where status uses standard error.
    const ProgramRun e = folder.run({QStringLiteral("verificar")}, std::nullopt);
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(e.outText().startsWith(QStringLiteral("SAT UNKNOWN - Código de ativação não informado"))) << e.out.toStdString();
    // Nothing reached the device.
    EXPECT_EQ(folder.codeReceived("ConsultarSAT"), std::nullopt);
}

TEST(Options, HelpVersionAndMistakes)
{
    // No library is placed: help, version and mistaken options are settled before one is needed.
    CliFolder folder;
    ProgramRun e = folder.run({QStringLiteral("verificar"), QStringLiteral("--help")});
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.outText().startsWith(QStringLiteral("Uso: brevant verificar"))) << e.out.toStdString();
    EXPECT_TRUE(e.outText().contains(QStringLiteral("--cert-aviso")));

    e = folder.run({QStringLiteral("status"), QStringLiteral("--version")});
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.outText(), QStringLiteral("brevant 4.0.0.0\n"));

    // A command's mistaken option ends with 3, while the window's command line ends with 2; among
    // these commands 2 is what a refusal by the device gives.
    e = folder.run({QStringLiteral("status"), QStringLiteral("--desconhecida")});
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(QString::fromUtf8(e.err).contains(QStringLiteral("desconhecida"))) << e.err.toStdString();

    e = folder.run({QStringLiteral("verificar"), QStringLiteral("--memoria-aviso"), QStringLiteral("muito")});
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.outText(), QStringLiteral("SAT UNKNOWN - Valor inválido para --memoria-aviso: \"muito\"\n"));

    e = folder.run({QStringLiteral("consultar"), QStringLiteral("--espera"), QStringLiteral("abc")});
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(QString::fromUtf8(e.err).contains(QStringLiteral("--espera"))) << e.err.toStdString();
}

// Hostile answers, as the window's sweep forces them, on every command: an exit code and a
// message, never a crash.
TEST(HostileAnswers, EveryCommandEndsWithAMessage)
{
    // About 10 MB: 10000 fields of 1024 letters and a bar, 10250000 bytes after the 13 of the
    // head.
    QByteArray many = "123456|08000|";
    for (int i = 0; i < 10000; ++i)
        many += QByteArray(1024, char('a' + i % 26)) + '|';
    // The answer with a NUL is put together from parts, 18 bytes before the NUL, since converting
    // one plain literal would stop at it.
    const QList<QPair<const char*, QByteArray>> answers = {
        {"empty", ""},
        {"only_a_bar", "|"},
        {"session_only", "123456"},
        {"code_only", "123456|09000"},
        {"ten_megabytes_of_fields", many},
        {"invalid_utf8", "123456|08000|\xff\xfe\xc3|\xed\xa0\x80|\xc0\xaf"},
        {"base64_with_garbage", "123456|15000|Emitido|||@@@!!PD94bWw*&^%$||000000|CFe1"},
        {"sale_cfe_not_xml",
         "123456|06000|0000|Emitido|||" + QByteArray("nada de XML\n<a>").toBase64() + "|20240101120000|CFe1|1.00||q"},
        {"session_not_ours", "999999|08000|SAT em opera\xc3\xa7\xc3\xa3o|1234|Mensagem"},
        {"cut_short_by_a_nul", QByteArray("123456|10000|corta", 18) + QByteArray(1, '\0') + "do|0000|x"},
        {"status_of_garbage", "1|10000|ok|||" + QByteArray(30, '|') + "\x01\x02|\xff"},
    };
    struct Command {
        QStringList args;
        const char* function;
        QByteArray success;
    };
    const Command commands[] = {
        {{QStringLiteral("consultar")}, "ConsultarSAT", "08000"},
        {{QStringLiteral("status")}, "ConsultarStatusOperacional", "10000"},
        {{QStringLiteral("status"), QStringLiteral("--json")}, "ConsultarStatusOperacional", "10000"},
        {{QStringLiteral("logs")}, "ExtrairLogs", "15000"},
        {{QStringLiteral("logs"), QStringLiteral("--superlog")}, "ExtrairLogs", "15000"},
        {{QStringLiteral("sessao"), QStringLiteral("1"), QStringLiteral("--cfe"), QStringLiteral("c.xml")},
         "ConsultarNumeroSessao", QByteArray()},
        {{QStringLiteral("verificar")}, "ConsultarStatusOperacional", QByteArray()},
        {{QStringLiteral("verificar")}, "ConsultarSAT", QByteArray()},
    };
    for (const Command& command : commands) {
        // Shared by the answers of one command: force() overwrites the file, so each run sees the
        // newest answer.
        CliFolder folder;
        folder.addForcing();
        for (const auto& [name, answer] : answers) {
            folder.force(command.function, answer);
            const ProgramRun e = folder.run(command.args);
            const std::string what = command.args.join(QLatin1Char(' ')).toStdString() + " / " + command.function
                                     + " / " + name;
            // A run that crashed or hung leaves nothing to judge; the other answers still run.
            EXPECT_TRUE(e.exited) << what;
            if (!e.exited)
                continue;
            // verificar makes two calls and one of them is spoiled, so OK and WARNING are both
            // ruled out. The pattern also demands exactly one line.
            if (command.args.first() == QLatin1String("verificar")) {
                EXPECT_TRUE(e.code == 2 || e.code == 3) << what << ": " << e.out.toStdString();
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^SAT (UNKNOWN|CRITICAL) - [^\n]+\n$"))
                                .match(e.outText())
                                .hasMatch())
                    << what << ": " << e.out.toStdString();
            } else if (e.code != 0) {
                EXPECT_TRUE(e.code == 2 || e.code == 3) << what;
                // consultar prints a refusal as its result; everything else is said on standard error.
                const bool result = e.code == 2 && command.args.first() == QLatin1String("consultar");
                EXPECT_FALSE((result ? e.out : e.err).isEmpty()) << what;
            } else {
                // Only an answer with the command's success code (or any stored answer) goes through.
                const QByteArray code = answer.split('|').value(1);
                // value(1) gives an empty array when the answer has no second field, so "123456"
                // alone cannot pass for a success code.
                EXPECT_TRUE(command.success.isEmpty() || code == command.success) << what;
            }
        }
    }
}

// One device, one caller: a check waits while another process's call runs, and with a short
// wait gives up as busy.
TEST(OneCaller, TwoChecksAtOnceWaitForEachOther)
{
    // The short wait must run out while the first run is still busy; the default one must outlast
    // it.
    for (const bool shortWait : {false, true}) {
        SCOPED_TRACE(shortWait ? "with --espera 1" : "with the default wait");
        CliFolder folder;
        folder.addEmulator();
        const QDateTime now = QDateTime::currentDateTime();
        // Makes a call last 2 s, long enough to overlap; the certificate and the last
        // communication are set well inside verificar's default limits (30 and 3 days), so a run
        // that gets through says OK.
        folder.setDevice(QStringLiteral("atrasoDemaisMs"), QStringLiteral("2000"));
        folder.setDevice(QStringLiteral("certVencimento"), now.date().addDays(400).toString(QStringLiteral("yyyyMMdd")));
        folder.setDevice(QStringLiteral("dhUltimaComunicacao"), now.addSecs(-3600).toString(QStringLiteral("yyyyMMddHHmmss")));

        const QProcessEnvironment env = folder.environment();
        const auto first = folder.start({QStringLiteral("verificar")}, env);
        // Once the first run holds the device, the second starts.
        DeviceLock probe(folder.library());
        QElapsedTimer waited;
        waited.start();
        // As long as the probe can take the lock, the first run has not got it yet; giving it back
        // at once leaves the way open. The loop ends when a take fails, which is the sign that the
        // program holds the device, or after 30 s.
        while (probe.take(std::chrono::milliseconds(0)) == DeviceLock::Result::Taken && waited.elapsed() < 30000) {
            probe.release();
            QThread::msleep(20);
        }
        probe.release();
        EXPECT_LT(waited.elapsed(), 30000) << "the first run never called the device";
        QStringList args{QStringLiteral("verificar")};
        if (shortWait)
            args << QStringLiteral("--espera") << QStringLiteral("1");
        QElapsedTimer second;
        second.start();
        const auto other = folder.start(args, env);
        const ProgramRun b = CliFolder::wait(*other);
        const qint64 secondTook = second.elapsed();
        const ProgramRun a = CliFolder::wait(*first);

        EXPECT_EQ(a.code, 0) << a.out.toStdString();
        EXPECT_TRUE(a.outText().startsWith(QStringLiteral("SAT OK - "))) << a.out.toStdString();
        if (shortWait) {
            EXPECT_EQ(b.code, 3);
            EXPECT_EQ(b.outText(), QStringLiteral("SAT UNKNOWN - SAT ocupado por outro processo\n"));
            // The 1 s wait plus the start of the process has to fit in here; a run that waited for
            // the first one's delayed calls would take longer.
            EXPECT_LT(secondTook, 1900);
        } else {
            EXPECT_EQ(b.code, 0) << b.out.toStdString();
            EXPECT_TRUE(b.outText().startsWith(QStringLiteral("SAT OK - "))) << b.out.toStdString();
            // It made its own two calls of 2 s each, after waiting for the first run's.
            EXPECT_GE(secondTook, 4000);
        }
    }
}

// A library that forks during a call: its child outlives the program holding every descriptor
// it inherited, and the next run still finds the device free at once.
TEST(OneCaller, AChildTheLibraryForkedDoesNotKeepTheDevice)
{
    CliFolder folder;
    folder.addForcing();
    // The file's presence tells the library to fork; the temporary QFile closes it at once, and it
    // is removed before the second run so that no further child appears.
    ASSERT_TRUE(QFile(folder.path(QStringLiteral("bifurcar"))).open(QIODevice::WriteOnly));
    const ProgramRun first = folder.run({QStringLiteral("consultar")});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    QFile pidFile(folder.path(QStringLiteral("bifurcado.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pidFile.readAll().trimmed().toInt());
    // toInt() gives 0 for an unreadable text, and kill() with 0 would signal the test's whole
    // process group.
    ASSERT_GT(child, 0);
    // Ends the child however the test is left, also through a failed ASSERT. The test cannot wait
    // for it, since it is not its direct child.
    struct Reap {
        pid_t pid;
        ~Reap() { ::kill(pid, SIGKILL); }
    } reap{child};
    // Signal 0 sends nothing and only tests that the process exists; without a living child the
    // second run would prove nothing.
    ASSERT_EQ(::kill(child, 0), 0) << "the library's child still lives";

    ASSERT_TRUE(QFile::remove(folder.path(QStringLiteral("bifurcar"))));
    // A short wait turns a lock still held by the child into a quick "SAT ocupado" instead of the
    // usual 30 s.
    const ProgramRun second = folder.run({QStringLiteral("consultar"), QStringLiteral("--espera"), QStringLiteral("1")});
    EXPECT_EQ(second.code, 0) << second.out.toStdString() << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("SAT ocupado")) << second.err.toStdString();
}

} // namespace
