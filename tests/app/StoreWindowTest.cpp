#include "ParameterStore.h"
#include "StoreTestSupport.h"
#include "ActivationPage.h"
#include "TestProgram.h"
#include "Controls.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The default files, byte for byte, as the store's own tests hold them.
const QByteArray kDefaultParametros = expectedDefaultParametros();
const QByteArray kDefaultConfRede = expectedDefaultConfRede();

TEST(StoreThroughTheWindow, FirstStartWritesTheDefaultsAndAQuietRunLeavesThemAlone)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    EXPECT_EQ(program.fileBytes("Parametros.xml"), kDefaultParametros);
    EXPECT_EQ(program.fileBytes("ConfRede.xml"), kDefaultConfRede);
    EXPECT_EQ(w.cds().FieldAsString(Campo::tipoLan), QStringLiteral("DHCP"));

    // The stored "35" lies outside the table: no UF chosen on the activation page.
    w.BtnAtivacao->click();
    EXPECT_EQ(w.tabAtivar->cbo->currentIndex(), -1);
    EXPECT_EQ(w.tabAtivar->EdtCNPJContrib->text().remove(QRegularExpression("[^0-9]")), QString());
    program.finish();
    EXPECT_EQ(program.fileBytes("Parametros.xml"), kDefaultParametros);
    EXPECT_TRUE(program.ui.messages().isEmpty());
}

TEST(StoreThroughTheWindow, CommittedEditReachesTheFileAndTheNextRun)
{
    TestProgram program;
    program.addEmulator();
    {
        MainWindow& w = program.start();
        w.cds().Open();
        w.cds().First();
        w.cds().Edit();
        w.cds().SetFieldAsString(Campo::CNPJContribuinte, kCnpjSoftwareHouse);
        w.cds().SetFieldAsInteger(Campo::uf, 25);
        w.cds().Post();
        program.finish();
    }
    EXPECT_TRUE(program.fileBytes("Parametros.xml").contains("CNPJContribuinte=\"16716114000172\" uf=\"25\""));
    MainWindow& again = program.start();
    again.BtnAtivacao->click();
    EXPECT_EQ(again.tabAtivar->cbo->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(again.tabAtivar->EdtCNPJContrib->text(), QStringLiteral("16.716.114/0001-72"));
}

TEST(StoreThroughTheWindow, DamagedParametersEndTheProgramAndStayUntouched)
{
    TestProgram program;
    program.addEmulator();
    const QByteArray damaged = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    program.addFile("Parametros.xml", damaged);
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
    EXPECT_EQ(program.fileBytes("Parametros.xml"), damaged);
}

TEST(StoreThroughTheWindow, UfWithoutDecimalTextChoosesNothing)
{
    TestProgram program;
    program.addEmulator();
    QByteArray file = kDefaultParametros;
    file.replace("uf=\"35\"", "uf=\"SP\"");
    program.addFile("Parametros.xml", file);
    MainWindow& w = program.start();
    w.BtnAtivacao->click();
    EXPECT_EQ(w.tabAtivar->cbo->currentIndex(), -1);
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
    w.cds().Open();
    w.cds().First();
    w.cds().Edit();
    w.cds().SetFieldAsString(Campo::senha, QStringLiteral("segredo-pppoe"));
    w.cds().SetFieldAsString(Campo::proxy_senha, QStringLiteral("segredo-proxy"));
    w.cds().SetFieldAsString(Campo::lanIP, QStringLiteral("10.0.0.108"));
    w.cds().Post();
    program.ui.expectMessage(QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário."));
    program.finish();

    EXPECT_EQ(program.ui.messages(),
              QStringList{QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário.")});
    const QByteArray file = program.fileBytes("Parametros.xml");
    EXPECT_TRUE(file.contains("lanIP=\"10.0.0.108\""));
    EXPECT_FALSE(file.contains("segredo"));
}

} // namespace
