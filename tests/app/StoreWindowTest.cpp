#include "ParameterStore.h"
#include "TabAtivar.h"
#include "TestProgram.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QByteArray kDefaultParametros =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"tipoInter\" fieldtype=\"string\" WIDTH=\"4\"/>"
    "<FIELD attrname=\"SSID\" fieldtype=\"string\" WIDTH=\"32\"/>"
    "<FIELD attrname=\"seg\" fieldtype=\"string\" WIDTH=\"8\"/>"
    "<FIELD attrname=\"codigo\" fieldtype=\"string\" WIDTH=\"64\"/>"
    "<FIELD attrname=\"tipoLan\" fieldtype=\"string\" WIDTH=\"8\"/>"
    "<FIELD attrname=\"lanIP\" fieldtype=\"string\" WIDTH=\"15\"/>"
    "<FIELD attrname=\"lanMask\" fieldtype=\"string\" WIDTH=\"15\"/>"
    "<FIELD attrname=\"lanGW\" fieldtype=\"string\" WIDTH=\"15\"/>"
    "<FIELD attrname=\"lanDNS1\" fieldtype=\"string\" WIDTH=\"15\"/>"
    "<FIELD attrname=\"lanDNS2\" fieldtype=\"string\" WIDTH=\"15\"/>"
    "<FIELD attrname=\"usuario\" fieldtype=\"string\" WIDTH=\"64\"/>"
    "<FIELD attrname=\"senha\" fieldtype=\"string\" WIDTH=\"64\"/>"
    "<FIELD attrname=\"proxy\" fieldtype=\"string\" WIDTH=\"1\"/>"
    "<FIELD attrname=\"proxy_ip\" fieldtype=\"string\" WIDTH=\"15\"/>"
    "<FIELD attrname=\"proxy_porta\" fieldtype=\"string\" WIDTH=\"5\"/>"
    "<FIELD attrname=\"proxy_user\" fieldtype=\"string\" WIDTH=\"64\"/>"
    "<FIELD attrname=\"proxy_senha\" fieldtype=\"string\" WIDTH=\"64\"/>"
    "<FIELD attrname=\"CNPJContribuinte\" fieldtype=\"string\" WIDTH=\"14\"/>"
    "<FIELD attrname=\"uf\" fieldtype=\"string\" WIDTH=\"2\"/>"
    "<FIELD attrname=\"TipoCert\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"CSR\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1024\"/>"
    "<FIELD attrname=\"Assinatura\" fieldtype=\"string.uni\" WIDTH=\"688\"/>"
    "<FIELD attrname=\"CNPJSH\" fieldtype=\"string\" WIDTH=\"14\"/>"
    "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4\"/></METADATA><ROWDATA>"
    "<ROW RowState=\"4\" tipoInter=\"ETHE\" SSID=\"\" codigo=\"\" tipoLan=\"DHCP\" "
    "lanIP=\"\" lanMask=\"\" lanGW=\"\" lanDNS1=\"\" lanDNS2=\"\" usuario=\"\" senha=\"\" "
    "proxy=\"0\" proxy_ip=\"\" proxy_porta=\"\" proxy_user=\"\" proxy_senha=\"\" uf=\"35\"/>"
    "</ROWDATA></DATAPACKET>\r\n";

const QByteArray kDefaultConfRede = "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                                    "<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>\r\n";

TEST(StoreThroughTheWindow, FirstStartWritesTheDefaultsAndAQuietRunLeavesThemAlone)
{
    TestProgram program;
    program.addEmulator();
    TFAtivacao& w = program.start();
    EXPECT_EQ(program.fileBytes("Parametros.xml"), kDefaultParametros);
    EXPECT_EQ(program.fileBytes("ConfRede.xml"), kDefaultConfRede);
    EXPECT_EQ(w.cds().FieldAsString(QStringLiteral("tipoLan")), QStringLiteral("DHCP"));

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
        TFAtivacao& w = program.start();
        w.cds().Open();
        w.cds().First();
        w.cds().Edit();
        w.cds().SetFieldAsString(QStringLiteral("CNPJContribuinte"), QStringLiteral("16716114000172"));
        w.cds().SetFieldAsInteger(QStringLiteral("UF"), 25);
        w.cds().Post();
        program.finish();
    }
    EXPECT_TRUE(program.fileBytes("Parametros.xml").contains("CNPJContribuinte=\"16716114000172\" uf=\"25\""));
    TFAtivacao& again = program.start();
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
    TFAtivacao& w = program.start();
    EXPECT_TRUE(w.terminateRequested());
    ASSERT_EQ(program.ui.messages().size(), 1);
    EXPECT_TRUE(program.ui.messages().first().startsWith(
        QStringLiteral("Não foi possível ler o arquivo de configuração \"Parametros.xml\".\n")));
    EXPECT_GT(program.ui.messages().first().size(), 70); // the reason follows on the second line
    EXPECT_FALSE(w.sat.loaded());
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
    TFAtivacao& w = program.start();
    w.BtnAtivacao->click();
    EXPECT_EQ(w.tabAtivar->cbo->currentIndex(), -1);
    EXPECT_TRUE(program.ui.messages().isEmpty());
}

} // namespace
