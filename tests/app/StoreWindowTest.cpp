/*
 * Runs the main window against real parameter files in a temporary exe folder and checks what
 * reaches the disk and what comes back to the pages. The usual path is to prepare files, start the
 * window, edit through the store or the widgets, call finish so that the values are written, and
 * then read the file or start again. The last test also runs the command-line program in the same
 * folder, before the window opens and while it is open, to show that both sides keep each other's
 * changes.
 */
#include "store/ParameterStore.h"
#include "tests/store/StoreTestSupport.h"
#include "pages/activation/ActivationPage.h"
#include "pages/association/AssociationPage.h"
#include "satlib/BuildFlavor.h"
#include "pages/network/NetworkPage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/Controls.h"
#include "widgets/SignatureInput.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The default files, byte for byte, as the store's own tests hold them.
const QByteArray kDefaultParameters = expectedDefaultParameterFile();
const QByteArray kDefaultConfRede = expectedDefaultConfRede();

TEST(StoreThroughTheWindow, FirstStartWritesTheDefaultsAndAQuietRunLeavesThemAlone)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    // Compared right after the start, so the defaults are written on opening and not only when the
    // program ends.
    EXPECT_EQ(program.fileBytes("Parametros.xml"), kDefaultParameters);
    EXPECT_EQ(program.fileBytes("ConfRede.xml"), kDefaultConfRede);
    EXPECT_EQ(w.store().stringValue(ParameterField::tipoLan), QStringLiteral("DHCP"));

    // The stored "35" lies outside the table: no UF chosen on the activation page.
    w.activationPageButton->click();
    EXPECT_EQ(w.activationPage->ufList->currentIndex(), -1);
    // The field's text carries the punctuation of its mask, so everything but digits is removed
    // before it is compared with nothing.
    EXPECT_EQ(w.activationPage->taxpayerCnpjEdit->text().remove(QRegularExpression("[^0-9]")), QString());
    program.finish();
    // Second comparison, after the end of the run: visiting a page without typing must not change
    // a single byte.
    EXPECT_EQ(program.fileBytes("Parametros.xml"), kDefaultParameters);
    EXPECT_TRUE(program.ui.messages().isEmpty());
}

TEST(StoreThroughTheWindow, CommittedEditReachesTheFileAndTheNextRun)
{
    TestProgram program;
    program.addEmulator();
    {
        // The inner block confines the first window's reference to the first run; from here on
        // only the second window is used.
        MainWindow& w = program.start();
        // Both values are set within one edit, the way the store groups changes that belong
        // together.
        w.store().edit([&] {
            w.store().setStringValue(ParameterField::CNPJContribuinte, kCnpjSoftwareHouse);
            w.store().setIntValue(ParameterField::uf, 25);
        });
        program.finish();
    }
    // Shows the stored forms: the CNPJ as bare digits and the UF as a list position. The second
    // run turns them back into "16.716.114/0001-72" and "SP".
    EXPECT_TRUE(program.fileBytes("Parametros.xml").contains("CNPJContribuinte=\"16716114000172\" uf=\"25\""));
    MainWindow& again = program.start();
    again.activationPageButton->click();
    EXPECT_EQ(again.activationPage->ufList->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(again.activationPage->taxpayerCnpjEdit->text(), QStringLiteral("16.716.114/0001-72"));
}

TEST(StoreThroughTheWindow, DamagedParametersEndTheProgramAndStayUntouched)
{
    TestProgram program;
    program.addEmulator();
    // Well formed as far as it goes, but it ends with three elements still open. The text is 65
    // characters long, which is the column named in the expected message.
    const QByteArray damaged = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    program.addFile("Parametros.xml", damaged);
    // Accepts whatever text comes; the exact wording is compared below, after the number of boxes.
    program.ui.expectAnyMessage();
    MainWindow& w = program.start();
    EXPECT_TRUE(w.terminateRequested());
    ASSERT_EQ(program.ui.messages().size(), 1);
    EXPECT_EQ(program.ui.messages().first(),
              QStringLiteral("Não foi possível ler o arquivo de configuração \"Parametros.xml\".\n"
                             "O conteúdo não é XML válido (linha 1, coluna 65)."));
    EXPECT_FALSE(w.sat.loaded());
    // Not even loaded ahead while the window was built: the library's own start-up never ran.
    const QByteArray library = QFile::encodeName(program.path(BuildFlavor::current().libraryFiles.first()));
    EXPECT_EQ(dlopen(library.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    program.finish();
    // Ending the program must not write either: defaults saved over the damaged file would destroy
    // what could still be recovered by hand.
    EXPECT_EQ(program.fileBytes("Parametros.xml"), damaged);
}

TEST(StoreThroughTheWindow, UfWithoutDecimalTextChoosesNothing)
{
    TestProgram program;
    program.addEmulator();
    QByteArray file = kDefaultParameters;
    // SP is a real entry of the list, but the field holds a position and not letters. The text
    // must not be looked up by name, nor taken as position 0, which would silently choose AC.
    file.replace("uf=\"35\"", "uf=\"SP\"");
    program.addFile("Parametros.xml", file);
    MainWindow& w = program.start();
    w.activationPageButton->click();
    EXPECT_EQ(w.activationPage->ufList->currentIndex(), -1);
    EXPECT_TRUE(program.ui.messages().isEmpty());
}

} // namespace

namespace {

TEST(StoreThroughTheWindow, UnwritableConfigurationFolderStillStartsAndKeepsPasswordsOutOfTheFile)
{
    TestProgram program;
    program.addEmulator();
    // A file where the configuration folder should be: no key can be created there, even as root.
    QFile blocker(QDir(program.userConfigDir.path()).filePath(QStringLiteral("brevant")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    MainWindow& w = program.start();
    EXPECT_FALSE(w.terminateRequested());
    EXPECT_TRUE(program.ui.messages().isEmpty());
    w.store().edit([&] {
        // Both passwords begin with "segredo", so one search of the file at the end covers them;
        // the address is the ordinary value that must still be saved.
        w.store().setStringValue(ParameterField::senha, QStringLiteral("segredo-pppoe"));
        w.store().setStringValue(ParameterField::proxy_senha, QStringLiteral("segredo-proxy"));
        w.store().setStringValue(ParameterField::lanIP, QStringLiteral("10.0.0.108"));
    });
    // Queued only now: the start and the edit have to pass without a box, and the warning comes
    // when the program ends.
    program.ui.expectMessage(QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário."));
    program.finish();

    EXPECT_EQ(program.ui.messages(),
              QStringList{QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário.")});
    const QByteArray file = program.fileBytes("Parametros.xml");
    // Losing the passwords must not cost the rest: the address is written although the passwords
    // are left out.
    EXPECT_TRUE(file.contains("lanIP=\"10.0.0.108\""));
    EXPECT_FALSE(file.contains("segredo"));
}

} // namespace

namespace {

// A command of the program in the window's exe folder, as run from a shell.
int runCommand(TestProgram& program, const QStringList& args)
{
    // Returns the command's exit code, or -1 if it did not start or did not finish within 60
    // seconds. No command is expected to return -1, so that value always fails a comparison.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the command has no display to connect to, as on a plain console.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    // The activation code travels in the environment and so does not appear among the arguments.
    env.insert(QStringLiteral("BREVANT_CODIGO_ATIVACAO"), QStringLiteral("codigo-da-loja-1"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), program.path(QStringLiteral("estado")));
    // The same configuration folder as the window's, so that the command and the window work with
    // the same user settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), program.userConfigDir.path());
    process.setProcessEnvironment(env);
    // The list may hold a launcher in front of the program. Its first element is what gets started
    // and the rest goes before the command's own arguments.
    QStringList command = programCommand(program.path(QStringLiteral("brevant")));
    const QString first = command.takeFirst();
    process.start(first, command + args);
    // Closes standard input, so a command that tries to read from it meets the end at once instead
    // of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitCode();
}

// What `brevant ativar`, `associar` and `rede` stored, the window opened afterwards shows on
// its pages; and a window left open keeps them when it writes its own values at its end.
TEST(StoreThroughTheWindow, TheWindowShowsWhatTheCommandsStored)
{
    // More than one element means that a launcher stands in front of the program, the case that is
    // skipped here.
    if (programCommand(QString()).size() > 1)
        GTEST_SKIP() << "the test program runs under a user-mode emulator, where QProcess cannot start the program";
    TestProgram program;
    program.addEmulator();
    program.addFile(BuildFlavor::current().libraryFiles.first() + QStringLiteral(".estado"),
                    "atrasoAtivacaoMs=0\nbitsChaveRsa=1024\n");
    // The program itself in the exe folder (a hard link: its folder is this one).
    ASSERT_EQ(::link(QFile::encodeName(programExecutablePath()).constData(),
                     QFile::encodeName(program.path(QStringLiteral("brevant"))).constData()),
              0);
    // Stores the CNPJ and the UF and activates the simulated device, which is why the second
    // "ativar" further down is refused.
    EXPECT_EQ(runCommand(program, {QStringLiteral("ativar"), QStringLiteral("--cnpj"), QStringLiteral("11222333000181"),
                                   QStringLiteral("--uf"), QStringLiteral("MG"), QStringLiteral("--sim")}),
              0);
    // The simulated device refuses a signature it cannot check; the values are stored anyway.
    runCommand(program, {QStringLiteral("associar"), QStringLiteral("--cnpj-sh"), QStringLiteral("16716114000172"),
                         QStringLiteral("--assinatura"), QStringLiteral("assinatura-da-loja"), QStringLiteral("--sim")});
    // The stored codes and the shown captions differ: IPFIX appears as "IP FIXO" and proxy 2 as
    // "TRANSPARENTE" in the checks below.
    EXPECT_EQ(runCommand(program, {QStringLiteral("rede"), QStringLiteral("--tipo-lan"), QStringLiteral("IPFIX"),
                                   QStringLiteral("--ip"), QStringLiteral("10.1.2.3"), QStringLiteral("--mascara"),
                                   QStringLiteral("255.255.255.0"), QStringLiteral("--gateway"),
                                   QStringLiteral("10.1.2.254"), QStringLiteral("--proxy"),
                                   QStringLiteral("2"), QStringLiteral("--sim")}),
              0);

    // Started only after the commands have ended, so the pages can have these values from nowhere
    // but the files.
    MainWindow& w = program.start();
    w.show(); // the network page fills itself when it comes into view
    w.activationPageButton->click();
    EXPECT_EQ(w.activationPage->taxpayerCnpjEdit->value(), QStringLiteral("11222333000181"));
    EXPECT_EQ(w.activationPage->ufList->currentText(), QStringLiteral("MG"));
    w.associationPageButton->click();
    EXPECT_EQ(w.associationPage->softwareHouseCnpjEdit->value(), QStringLiteral("16716114000172"));
    EXPECT_EQ(w.associationPage->signature->edit->text(), QStringLiteral("assinatura-da-loja"));
    w.networkPageButton->click();
    EXPECT_EQ(w.networkPage->lanModeList->currentText(), QStringLiteral("IP FIXO"));
    EXPECT_EQ(w.networkPage->ipEdit->text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(w.networkPage->gatewayEdit->text(), QStringLiteral("10.1.2.254"));
    EXPECT_EQ(w.networkPage->proxyModeList->currentText(), QStringLiteral("TRANSPARENTE"));

    // The window changes the gateway; meanwhile a command changes the UF. Neither is lost.
    w.networkPage->gatewayEdit->setText(QStringLiteral("10.1.2.1"));
    w.networkPage->activationCodeEdit->setText(QStringLiteral("codigo-da-loja-1"));
    program.ui.expectMessage(QStringLiteral("12000: Rede configurada com sucesso"));
    w.networkPage->sendButton->click();
    // Proves that the success box really appeared: an expected message that was never shown would
    // still be waiting in the queue.
    EXPECT_TRUE(program.ui.queueEmpty());
    EXPECT_EQ(runCommand(program, {QStringLiteral("ativar"), QStringLiteral("--uf"), QStringLiteral("SP"),
                                   QStringLiteral("--sim")}),
              2); // already activated: the device refuses, the UF is stored before
    w.activationPageButton->click();
    // The open window shows the command's SP as soon as its page is chosen again; it does not hold
    // on to the MG it showed before.
    EXPECT_EQ(w.activationPage->ufList->currentText(), QStringLiteral("SP"));
    program.finish();
    // A separate store reads the finished file, so the checks do not depend on values held by the
    // window. If finish wrote everything the window had read at its start, the UF would be back at
    // MG's position instead of 25.
    ParameterStore after(program.path(QStringLiteral("Parametros.xml")), *program.vault);
    after.open();
    EXPECT_EQ(after.stringValue(ParameterField::lanGW), QStringLiteral("10.1.2.1"));
    EXPECT_EQ(after.stringValue(ParameterField::uf), QStringLiteral("25"));
    EXPECT_EQ(after.stringValue(ParameterField::lanIP), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(after.stringValue(ParameterField::CNPJSH), QStringLiteral("16716114000172"));
}

} // namespace
