#include "tests/cli/CliProgram.h"
#include "tests/harness/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// `metricas` as node_exporter's textfile collector meets it: the real program's output for
// several states of the device, each judged by Prometheus's own checker. The figures themselves
// are tested in-process (MetricsTest.cpp).

struct StateCase {
    std::string name;
    std::function<void(CliFolder&)> prepare; // forces the answers; nothing: no library at all
    int exit;
    const char* answered; // the value of brevant_sat_respondeu
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

std::function<void(CliFolder&)> forced(const QMap<int, QByteArray>& changes, const QByteArray& query = {})
{
    return [changes, query](CliFolder& f) {
        f.addForcing();
        f.force("ConsultarStatusOperacional", statusAnswerAt(QDateTime::currentDateTime(), changes));
        if (!query.isEmpty())
            f.force("ConsultarSAT", query);
    };
}

std::vector<StateCase> stateCases()
{
    return {
        {"healthy", forced({}), 0, "1"},
        {"blocked_by_the_tax_authority", forced({{27, "1"}}), 0, "1"},
        {"state_without_a_name", forced({{27, "9"}}), 0, "1"},
        {"not_in_operation", forced({}, "1|08099|Erro desconhecido||"), 0, "1"},
        {"fields_missing_and_unreadable", forced({{26, ""}, {24, "ontem"}, {16, "muito"}}), 0, "1"},
        {"hostile_serial_number", forced({{5, "9\"0\\0\n4\x1b[2J\x01\t\xc2\x9b\xff"}}), 0, "1"},
        {"status_refused", [](CliFolder& f) {
             f.addForcing();
             f.force("ConsultarStatusOperacional", "1|10001|Código de ativação inválido||");
         }, 3, "0"},
        {"empty_answer", [](CliFolder& f) {
             f.addForcing();
             f.force("ConsultarStatusOperacional", "");
         }, 3, "0"},
        {"library_missing", [](CliFolder&) {}, 3, "0"},
        {"simulated_device", [](CliFolder& f) { f.addEmulator(); }, 0, "1"},
    };
}

QString promtool()
{
    return QStandardPaths::findExecutable(QStringLiteral("promtool"));
}

class MetricsPromtool : public ::testing::TestWithParam<StateCase> {};

TEST_P(MetricsPromtool, PassesPrometheusLint)
{
    const StateCase& c = GetParam();
    ASSERT_FALSE(promtool().isEmpty()) << "promtool (Debian's prometheus package) is needed";
    CliFolder folder;
    c.prepare(folder);
    const ProgramRun e = folder.run({QStringLiteral("metricas")});
    ASSERT_TRUE(e.exited);
    EXPECT_EQ(e.code, c.exit) << e.err.toStdString();
    // A failure has its reason on standard error; the figures go out either way.
    EXPECT_EQ(e.err.isEmpty(), c.exit == 0) << e.err.toStdString();
    const QRegularExpression answered(QStringLiteral("^brevant_sat_respondeu(\\{numero_serie=\"[^\n]*\"\\})? %1$")
                                          .arg(QLatin1String(c.answered)),
                                      QRegularExpression::MultilineOption);
    EXPECT_TRUE(answered.match(e.outText()).hasMatch()) << e.out.toStdString();
    EXPECT_TRUE(e.outText().contains(QStringLiteral("\nbrevant_sat_verificacao_duracao_seconds"))) << e.out.toStdString();

    QProcess check;
    check.start(promtool(), {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(check.waitForStarted());
    check.write(e.out);
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(60000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString() << "\n" << e.out.toStdString();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, MetricsPromtool, ::testing::ValuesIn(stateCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// `metricas --json` as a Zabbix agent meets it: standard error and output read together, so
// everything is in the one JSON object, a failure's reason too, and standard error stays empty.
class MetricsJsonProgram : public ::testing::TestWithParam<StateCase> {};

TEST_P(MetricsJsonProgram, AllInOneObjectAndNothingOnStandardError)
{
    const StateCase& c = GetParam();
    CliFolder folder;
    c.prepare(folder);
    const ProgramRun e = folder.run({QStringLiteral("metricas"), QStringLiteral("--json")});
    ASSERT_TRUE(e.exited);
    EXPECT_EQ(e.code, c.exit);
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(e.out, &parsed);
    ASSERT_EQ(parsed.error, QJsonParseError::NoError) << e.out.toStdString();
    ASSERT_TRUE(document.isObject());
    const QJsonObject o = document.object();
    EXPECT_EQ(o.value(QStringLiteral("respondeu")).toInt(-1), QByteArray(c.answered).toInt()) << e.out.toStdString();
    // The reason is there exactly when the check failed, and nothing but the figures' names.
    EXPECT_EQ(o.contains(QStringLiteral("motivo")), c.exit != 0) << e.out.toStdString();
    EXPECT_TRUE(o.value(QStringLiteral("verificacao_duracao_seconds")).isDouble());
    for (const QString& key : o.keys())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z_]+$")).match(key).hasMatch()) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, MetricsJsonProgram, ::testing::ValuesIn(stateCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// A failure before the device (here no activation code) is in the object too; a file name that
// is missing is the command line's own mistake: a message, and the object every command's --json
// gives for a failure without an answer.
TEST(MetricsJson, FailuresBeforeTheDeviceAndMistakesInTheCommand)
{
    CliFolder folder;
    folder.addEmulator();
    const ProgramRun noCode = folder.run({QStringLiteral("metricas"), QStringLiteral("--json")}, std::nullopt);
    EXPECT_EQ(noCode.code, 3);
    EXPECT_TRUE(noCode.err.isEmpty()) << noCode.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(noCode.out).object();
    EXPECT_EQ(o.value(QStringLiteral("respondeu")).toInt(-1), 0) << noCode.out.toStdString();
    EXPECT_TRUE(o.value(QStringLiteral("motivo")).toString().contains(QStringLiteral("BREVANT_CODIGO_ATIVACAO")))
        << noCode.out.toStdString();

    const ProgramRun noName = folder.run({QStringLiteral("metricas"), QStringLiteral("--json"), QStringLiteral("-o"), QString()});
    EXPECT_EQ(noName.code, 3);
    const QJsonObject mistake = QJsonDocument::fromJson(noName.out).object();
    EXPECT_EQ(mistake.value(QStringLiteral("saida")).toInt(-1), 3) << noName.out.toStdString();
    EXPECT_EQ(mistake.value(QStringLiteral("erro")).toString(), QStringLiteral("O nome do arquivo não foi especificado"))
        << noName.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(noName.err).contains(QStringLiteral("O nome do arquivo não foi especificado")))
        << noName.err.toStdString();
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A run of the program with the umask node_exporter's hosts usually have; as root, without the
// capabilities that would let it write in a read-only folder.
ProgramRun runAsUser(const CliFolder& folder, const QStringList& args)
{
    const mode_t before = ::umask(022);
    QProcess process;
    process.setProcessEnvironment(folder.environment());
    process.setWorkingDirectory(folder.path(QString()));
    process.setChildProcessModifier([] {
        if (::geteuid() == 0)
            for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    });
    QStringList command = programCommand(folder.path(QStringLiteral("brevant")));
    const QString first = command.takeFirst();
    if (!args.isEmpty() && args.first() == QLatin1String("sh"))
        process.start(QStringLiteral("/bin/sh"), args.mid(1));
    else
        process.start(first, command + args);
    process.closeWriteChannel();
    ProgramRun e = CliFolder::wait(process);
    ::umask(before);
    return e;
}

// With -o the collector never reads half a file: a new file, readable by the collector's user,
// renamed over the old one, and nothing else left in the folder.
TEST(MetricsFile, IsReplacedWholeAndReadableByOthers)
{
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        CliFolder folder;
        forced({})(folder);
        QDir(folder.path(QString())).mkdir(QStringLiteral("textfile"));
        const QString target = folder.path(QStringLiteral("textfile/brevant.prom"));
        if (old) {
            // Without the old file there is nothing to replace; the new file's row still runs.
            const bool written = writeFile(target, "brevant_sat_respondeu 0\nvelho\n")
                                 && ::chmod(QFile::encodeName(target).constData(), 0644) == 0;
            EXPECT_TRUE(written) << "the old file could not be written";
            if (!written)
                continue;
        }
        const ino_t before = inodeOf(target);
        const ProgramRun e = runAsUser(folder, {QStringLiteral("metricas"), old ? QStringLiteral("--saida") : QStringLiteral("-o"),
                                              QStringLiteral("textfile/brevant.prom")});
        EXPECT_EQ(e.code, 0) << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty()) << e.out.toStdString();
        const QByteArray written = contentOf(target);
        EXPECT_TRUE(written.startsWith("# HELP brevant_sat_respondeu ")) << written.toStdString();
        EXPECT_TRUE(written.contains("\nbrevant_sat_respondeu{numero_serie=\"900004019\"} 1\n")) << written.toStdString();
        EXPECT_TRUE(written.endsWith("\n"));
        EXPECT_FALSE(written.contains("velho"));
        if (old) {
            EXPECT_NE(inodeOf(target), before) << "the old file was rewritten in place, not replaced";
        }
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(QDir(folder.path(QStringLiteral("textfile"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("brevant.prom")});
    }
}

// A failed check still reaches the file; a file that cannot be written leaves the old one as it
// was and ends with 3.
TEST(MetricsFile, FailuresAndFoldersThatCannotBeWritten)
{
    {
        CliFolder folder;
        const ProgramRun e = runAsUser(folder, {QStringLiteral("metricas"), QStringLiteral("-o"), QStringLiteral("brevant.prom")});
        EXPECT_EQ(e.code, 3);
        EXPECT_TRUE(e.err.contains("Biblioteca do SAT não encontrada")) << e.err.toStdString();
        EXPECT_TRUE(contentOf(folder.path(QStringLiteral("brevant.prom"))).contains("\nbrevant_sat_respondeu 0\n"));
    }
    {
        CliFolder folder;
        forced({})(folder);
        const ProgramRun e = runAsUser(folder, {QStringLiteral("metricas"), QStringLiteral("-o"), QString()});
        EXPECT_EQ(e.code, 3);
        EXPECT_TRUE(QString::fromUtf8(e.err).contains(QStringLiteral("O nome do arquivo não foi especificado")))
            << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty());
    }
    CliFolder folder;
    forced({})(folder);
    QDir(folder.path(QString())).mkdir(QStringLiteral("textfile"));
    const QString target = folder.path(QStringLiteral("textfile/brevant.prom"));
    ASSERT_TRUE(writeFile(target, "velho\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path(QStringLiteral("textfile"))).constData(), 0555), 0);
    const ProgramRun probe = runAsUser(folder, {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral(": > textfile/x")});
    if (probe.code == 0)
        GTEST_SKIP() << "a read-only folder cannot be enforced here";
    const ProgramRun e = runAsUser(folder, {QStringLiteral("metricas"), QStringLiteral("-o"), QStringLiteral("textfile/brevant.prom")});
    ::chmod(QFile::encodeName(folder.path(QStringLiteral("textfile"))).constData(), 0755);
    EXPECT_EQ(e.code, 3);
    EXPECT_TRUE(e.err.contains("Erro ao tentar salvar o arquivo: textfile/brevant.prom")) << e.err.toStdString();
    EXPECT_TRUE(e.out.isEmpty()) << e.out.toStdString();
    EXPECT_EQ(contentOf(target), "velho\n");
}

// -o onto a FIFO or a device node (brevant metricas -o /dev/null as root) refuses it with a
// clear message and leaves the node as it was, without waiting on a FIFO's reader.
TEST(MetricsFile, ANodeOrAFifoIsRefusedAndLeftAsItIs)
{
    CliFolder folder;
    forced({})(folder);
    QStringList targets{QStringLiteral("fila")};
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("fila"))).constData(), 0644), 0);
    if (::geteuid() == 0
        && ::mknod(QFile::encodeName(folder.path(QStringLiteral("null"))).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets << QStringLiteral("null");
    for (const QString& name : targets) {
        SCOPED_TRACE(name.toStdString());
        struct stat before {};
        EXPECT_EQ(::lstat(QFile::encodeName(folder.path(name)).constData(), &before), 0);
        const ProgramRun e = runAsUser(folder, {QStringLiteral("metricas"), QStringLiteral("-o"), name});
        EXPECT_EQ(e.code, 3);
        EXPECT_EQ(QString::fromUtf8(e.err), QStringLiteral("Erro ao tentar salvar o arquivo: %1 (%1 não é um arquivo "
                                                             "comum: não foi substituído)\n")
                                                 .arg(name));
        struct stat after {};
        // Gone or replaced by another kind of file: the program did not leave it alone.
        EXPECT_EQ(::lstat(QFile::encodeName(folder.path(name)).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

} // namespace
