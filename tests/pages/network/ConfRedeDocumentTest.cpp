#include "ParameterStore.h"
#include "PasswordVault.h"
#include "ConfRedeDocument.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<Campo, const char*>>;

struct DocumentCase {
    const char* name;
    Fields stored;
    const char* expected;
};

void PrintTo(const DocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

const DocumentCase kDocuments[] = {
    {"EthernetDhcpNoProxy",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "DHCP"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"LeftoverTextsOfUnusedModesStayOut",
     {{Campo::tipoInter, "ETHE"}, {Campo::SSID, "Loja"}, {Campo::seg, "WEP"}, {Campo::codigo, "chave"},
      {Campo::tipoLan, "DHCP"}, {Campo::lanIP, "192.168.0.10"}, {Campo::usuario, "ana"}, {Campo::senha, "x"},
      {Campo::proxy, "0"}, {Campo::proxy_ip, "10.0.0.5"}, {Campo::proxy_porta, "3128"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"FixedIpWithProxySettings",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "IPFIX"}, {Campo::lanIP, "192.168.0.10"},
      {Campo::lanMask, "255.255.255.0"}, {Campo::lanGW, "192.168.0.1"}, {Campo::lanDNS1, "8.8.8.8"},
      {Campo::lanDNS2, "8.8.4.4"}, {Campo::proxy, "1"}, {Campo::proxy_ip, "10.0.0.5"}, {Campo::proxy_porta, "3128"},
      {Campo::proxy_user, "joao"}, {Campo::proxy_senha, "s3nh4"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
     "<lanIP>192.168.0.10</lanIP><lanMask>255.255.255.0</lanMask><lanGW>192.168.0.1</lanGW>"
     "<lanDNS1>8.8.8.8</lanDNS1><lanDNS2>8.8.4.4</lanDNS2><proxy>1</proxy><proxy_ip>10.0.0.5</proxy_ip>"
     "<proxy_porta>3128</proxy_porta><proxy_user>joao</proxy_user><proxy_senha>s3nh4</proxy_senha></config>"},
    {"TransparentProxyHasNoDetails",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "DHCP"}, {Campo::proxy, "2"}, {Campo::proxy_ip, "10.0.0.5"},
      {Campo::proxy_porta, "3128"}, {Campo::proxy_user, "joao"}, {Campo::proxy_senha, "s3nh4"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>2</proxy></config>"},
    {"FixedIpWithEmptyDns2KeepsTheElement",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "IPFIX"}, {Campo::lanIP, "10.1.1.2"},
      {Campo::lanMask, "255.0.0.0"}, {Campo::lanGW, "10.1.1.1"}, {Campo::lanDNS1, "10.1.1.1"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
     "<lanIP>10.1.1.2</lanIP><lanMask>255.0.0.0</lanMask><lanGW>10.1.1.1</lanGW><lanDNS1>10.1.1.1</lanDNS1>"
     "<lanDNS2></lanDNS2><proxy>0</proxy></config>"},
    {"PppoeCarriesUserAndPassword",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "PPPoE"}, {Campo::lanIP, "192.168.0.10"},
      {Campo::usuario, "cliente@isp"}, {Campo::senha, "pw"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>PPPoE</tipoLan>"
     "<usuario>cliente@isp</usuario><senha>pw</senha><proxy>0</proxy></config>"},
    {"WifiOpenNetworkHasNoKey",
     {{Campo::tipoInter, "WIFI"}, {Campo::SSID, "Loja"}, {Campo::seg, "NONE"}, {Campo::codigo, "chave"},
      {Campo::tipoLan, "DHCP"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"WifiWepCarriesTheKey",
     {{Campo::tipoInter, "WIFI"}, {Campo::SSID, "Loja"}, {Campo::seg, "WEP"}, {Campo::codigo, "chave"},
      {Campo::tipoLan, "DHCP"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>WEP</seg><codigo>chave</codigo><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"WifiWithUnknownSecurityCarriesTheKey",
     {{Campo::tipoInter, "WIFI"}, {Campo::SSID, "Loja"}, {Campo::seg, "WPA2"}, {Campo::codigo, "chave"},
      {Campo::tipoLan, "DHCP"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>WPA2</seg><codigo>chave</codigo><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"AmpersandAndMarkupTravelAsEntities",
     {{Campo::tipoInter, "WIFI"}, {Campo::SSID, "Loja & Cia"}, {Campo::seg, "NONE"}, {Campo::tipoLan, "DHCP"},
      {Campo::proxy, "1"}, {Campo::proxy_ip, "<x>"}, {Campo::proxy_porta, "80"}, {Campo::proxy_user, "a&b"},
      {Campo::proxy_senha, "\"q\""}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja &amp; Cia</SSID>"
     "<seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>1</proxy><proxy_ip>&lt;x&gt;</proxy_ip>"
     "<proxy_porta>80</proxy_porta><proxy_user>a&amp;b</proxy_user><proxy_senha>&quot;q&quot;</proxy_senha>"
     "</config>"},
    {"AccentsAreUtf8",
     {{Campo::tipoInter, "WIFI"}, {Campo::SSID, "Café Ação"}, {Campo::seg, "NONE"}, {Campo::tipoLan, "DHCP"},
      {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
     "<SSID>Caf\xC3\xA9 A\xC3\xA7\xC3\xA3o</SSID><seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"ConditionsAreCaseSensitive",
     {{Campo::tipoInter, "wifi"}, {Campo::SSID, "Loja"}, {Campo::seg, "none"}, {Campo::tipoLan, "pppoe"},
      {Campo::usuario, "ana"}, {Campo::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>wifi</tipoInter><tipoLan>pppoe</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"ProxyThatIsNoNumberHasNoDetails",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "DHCP"}, {Campo::proxy, "x"}, {Campo::proxy_ip, "10.0.0.5"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>x</proxy></config>"},
    {"ProxyOutOfRangeHasNoDetails",
     {{Campo::tipoInter, "ETHE"}, {Campo::tipoLan, "DHCP"}, {Campo::proxy, "7"}, {Campo::proxy_ip, "10.0.0.5"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>7</proxy></config>"},
    {"EmptyRecordStillHasTheThreeAlwaysElements",
     {},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter></tipoInter><tipoLan></tipoLan>"
     "<proxy></proxy></config>"},
};

class Document : public ::testing::TestWithParam<DocumentCase> {
protected:
    QTemporaryDir dir;
    SodiumPasswordVault vault{QDir(dir.path()).filePath(QStringLiteral("chave"))};
    ParameterStore cds{QDir(dir.path()).filePath(QStringLiteral("Parametros.xml")), vault};
};

TEST_P(Document, IsBuiltFromTheStoredRecord)
{
    const DocumentCase& c = GetParam();
    cds.Open();
    cds.First();
    cds.Edit();
    for (const auto& [field, value] : c.stored)
        cds.SetFieldAsString(field, QString::fromUtf8(value));
    cds.Post();
    EXPECT_EQ(geraxml(cds), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, Document, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// What `rede --mostrar` shows: the passwords' text hidden, everything else as sent.
TEST(HiddenPasswords, OnlyThePasswordsTextIsHidden)
{
    const QByteArray sent = "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
                            "<SSID>loja</SSID><seg>WEP</seg><codigo>wifi-123</codigo><tipoLan>PPPoE</tipoLan>"
                            "<usuario>u</usuario><senha>p&amp;p</senha><proxy>1</proxy><proxy_ip>1.2.3.4</proxy_ip>"
                            "<proxy_porta>8080</proxy_porta><proxy_user>x</proxy_user><proxy_senha></proxy_senha>"
                            "</config>";
    EXPECT_EQ(withHiddenPasswords(sent),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
                         "<SSID>loja</SSID><seg>WEP</seg><codigo>********</codigo><tipoLan>PPPoE</tipoLan>"
                         "<usuario>u</usuario><senha>********</senha><proxy>1</proxy><proxy_ip>1.2.3.4</proxy_ip>"
                         "<proxy_porta>8080</proxy_porta><proxy_user>x</proxy_user><proxy_senha></proxy_senha>"
                         "</config>"));
}

} // namespace
