// The fleet example of the package, run by Debian's ansible-playbook against this machine on the
// simulated device: each host checked, its log fetched to the controller, a block and an unblock.
#include "tests/cli/CliProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The result of one ansible-playbook process. exit holds its exit code, or -1 when it was killed
// or crashed, so such a run cannot be taken for a success.
struct Playbook {
    int exit = -1;
    QString output;
};

// Runs the example against localhost with the files of `folder` and waits for the end. `extra`
// follows the fixed arguments and picks what a run does, through --tags or a further -e.
Playbook runPlaybook(const CliFolder& folder, const QStringList& extra)
{
    QProcess process;
    QProcessEnvironment env = folder.environment(std::nullopt);
    // Ansible's own files stay in the test's folder.
    env.insert(QStringLiteral("HOME"), folder.path(QStringLiteral("casa")));
    // This lies inside HOME, and the test creates both with one mkpath before the first run.
    env.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), folder.path(QStringLiteral("casa/tmp")));
    // Colour codes would put escape sequences into the output that the test searches for plain
    // text.
    env.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("ANSIBLE_RETRY_FILES_ENABLED"), QStringLiteral("0"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.path(QString()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The comma after localhost makes it a list of hosts instead of the name of an inventory file,
    // and the local connection runs the tasks here without SSH.
    const QStringList args = QStringList{
        QStringLiteral("-i"), QStringLiteral("localhost,"), QStringLiteral("-c"), QStringLiteral("local"),
        QStringLiteral(BREVANT_ANSIBLE_PLAYBOOK),
        QStringLiteral("-e"), QStringLiteral("ansible_python_interpreter=/usr/bin/python3"),
        QStringLiteral("-e"), QStringLiteral("brevant=") + folder.path(QStringLiteral("brevant")),
        QStringLiteral("-e"), QStringLiteral("brevant_codigo_arquivo=") + folder.path(QStringLiteral("codigo")),
        QStringLiteral("-e"), QStringLiteral("brevant_logs_controlador=") + folder.path(QStringLiteral("logs")),
    } + extra;
    process.start(QStringLiteral("ansible-playbook"), args);
    // Standard input ends at once, so a prompt cannot hold the run until the time limit.
    process.closeWriteChannel();
    Playbook run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone, so that its exit status is known below.
        process.waitForFinished();
        run.output = QStringLiteral("(timed out)\n");
    }
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Appended, so a run cut short shows its mark followed by whatever it had printed.
    run.output += QString::fromUtf8(process.readAll());
    return run;
}

TEST(AnsibleExample, ChecksFetchesTheLogBlocksAndUnblocks)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ansible-playbook")).isEmpty())
        << "ansible-playbook is missing: scripts/install-deps.sh installs ansible-core";
    CliFolder folder;
    folder.addEmulator();
    folder.setDevice(QStringLiteral("atrasoAtivacaoMs"), QStringLiteral("0"));
    folder.setDevice(QStringLiteral("bitsChaveRsa"), QStringLiteral("1024"));
    // The device put into service by the command line itself.
    const ProgramRun activated = folder.run({QStringLiteral("ativar"), QStringLiteral("--cnpj"),
                                           QStringLiteral("11222333000181"), QStringLiteral("--uf"), QStringLiteral("SP"),
                                           QStringLiteral("--sim")});
    ASSERT_EQ(activated.code, 0) << activated.err.toStdString() << activated.out.toStdString();
    // runPlaybook passes this path as brevant_codigo_arquivo, so the file has to be written and
    // closed before the first run.
    QFile code(folder.path(QStringLiteral("codigo")));
    ASSERT_TRUE(code.open(QIODevice::WriteOnly));
    code.write(kTestCode.toUtf8() + "\n");
    code.close();
    code.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(folder.path(QString())).mkpath(QStringLiteral("casa/tmp"));

    // No --tags here: the check, the log and the block are expected from one run.
    Playbook run = runPlaybook(folder, {QStringLiteral("-e"), QStringLiteral("acao=bloquear")});
    ASSERT_EQ(run.exit, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("SAT OK")) || run.output.contains(QStringLiteral("SAT WARNING")))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("16000: "))) << run.output.toStdString();
    // The activation code reaches the playbook as a file and must not show up in its output.
    EXPECT_FALSE(run.output.contains(kTestCode)) << run.output.toStdString();
    QFile log(folder.path(QStringLiteral("logs/localhost.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << run.output.toStdString();
    // The device's own log, as `brevant logs -o` writes it.
    EXPECT_TRUE(log.readAll().contains("SAT ativado para o CNPJ 11222333000181"));

    // A blocked device is CRITICAL: the check stops the run.
    run = runPlaybook(folder, {QStringLiteral("--tags"), QStringLiteral("verificar")});
    EXPECT_NE(run.exit, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("SAT CRITICAL"))) << run.output.toStdString();

    // Only the action is run: with the check included, the blocked device would stop the playbook
    // before the unblock.
    run = runPlaybook(folder, {QStringLiteral("--tags"), QStringLiteral("acao"), QStringLiteral("-e"),
                               QStringLiteral("acao=desbloquear")});
    EXPECT_EQ(run.exit, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("17000: "))) << run.output.toStdString();
    // 0 is OK and 1 is WARNING; a device still blocked would give 2.
    const ProgramRun check = folder.run({QStringLiteral("verificar")});
    EXPECT_TRUE(check.code == 0 || check.code == 1) << check.out.toStdString();
}

} // namespace
