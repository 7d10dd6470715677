#include "ParameterStore.h"
#include "PasswordVault.h"
#include "ConfRedeDocument.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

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
     {{"tipoInter", "ETHE"}, {"tipoLan", "DHCP"}, {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"LeftoverTextsOfUnusedModesStayOut",
     {{"tipoInter", "ETHE"}, {"SSID", "Loja"}, {"seg", "WEP"}, {"codigo", "chave"}, {"tipoLan", "DHCP"},
      {"lanIP", "192.168.0.10"}, {"usuario", "ana"}, {"senha", "x"}, {"proxy", "0"}, {"proxy_ip", "10.0.0.5"},
      {"proxy_porta", "3128"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"FixedIpWithProxySettings",
     {{"tipoInter", "ETHE"}, {"tipoLan", "IPFIX"}, {"lanIP", "192.168.0.10"}, {"lanMask", "255.255.255.0"},
      {"lanGW", "192.168.0.1"}, {"lanDNS1", "8.8.8.8"}, {"lanDNS2", "8.8.4.4"}, {"proxy", "1"},
      {"proxy_ip", "10.0.0.5"}, {"proxy_porta", "3128"}, {"proxy_user", "joao"}, {"proxy_senha", "s3nh4"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
     "<lanIP>192.168.0.10</lanIP><lanMask>255.255.255.0</lanMask><lanGW>192.168.0.1</lanGW>"
     "<lanDNS1>8.8.8.8</lanDNS1><lanDNS2>8.8.4.4</lanDNS2><proxy>1</proxy><proxy_ip>10.0.0.5</proxy_ip>"
     "<proxy_porta>3128</proxy_porta><proxy_user>joao</proxy_user><proxy_senha>s3nh4</proxy_senha></config>"},
    {"TransparentProxyHasNoDetails",
     {{"tipoInter", "ETHE"}, {"tipoLan", "DHCP"}, {"proxy", "2"}, {"proxy_ip", "10.0.0.5"},
      {"proxy_porta", "3128"}, {"proxy_user", "joao"}, {"proxy_senha", "s3nh4"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>2</proxy></config>"},
    {"FixedIpWithEmptyDns2KeepsTheElement",
     {{"tipoInter", "ETHE"}, {"tipoLan", "IPFIX"}, {"lanIP", "10.1.1.2"}, {"lanMask", "255.0.0.0"},
      {"lanGW", "10.1.1.1"}, {"lanDNS1", "10.1.1.1"}, {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
     "<lanIP>10.1.1.2</lanIP><lanMask>255.0.0.0</lanMask><lanGW>10.1.1.1</lanGW><lanDNS1>10.1.1.1</lanDNS1>"
     "<lanDNS2></lanDNS2><proxy>0</proxy></config>"},
    {"PppoeCarriesUserAndPassword",
     {{"tipoInter", "ETHE"}, {"tipoLan", "PPPoE"}, {"lanIP", "192.168.0.10"}, {"usuario", "cliente@isp"},
      {"senha", "pw"}, {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>PPPoE</tipoLan>"
     "<usuario>cliente@isp</usuario><senha>pw</senha><proxy>0</proxy></config>"},
    {"WifiOpenNetworkHasNoKey",
     {{"tipoInter", "WIFI"}, {"SSID", "Loja"}, {"seg", "NONE"}, {"codigo", "chave"}, {"tipoLan", "DHCP"},
      {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"WifiWepCarriesTheKey",
     {{"tipoInter", "WIFI"}, {"SSID", "Loja"}, {"seg", "WEP"}, {"codigo", "chave"}, {"tipoLan", "DHCP"},
      {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>WEP</seg><codigo>chave</codigo><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"WifiWithUnknownSecurityCarriesTheKey",
     {{"tipoInter", "WIFI"}, {"SSID", "Loja"}, {"seg", "WPA2"}, {"codigo", "chave"}, {"tipoLan", "DHCP"},
      {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>WPA2</seg><codigo>chave</codigo><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"AmpersandAndMarkupTravelAsEntities",
     {{"tipoInter", "WIFI"}, {"SSID", "Loja & Cia"}, {"seg", "NONE"}, {"tipoLan", "DHCP"}, {"proxy", "1"},
      {"proxy_ip", "<x>"}, {"proxy_porta", "80"}, {"proxy_user", "a&b"}, {"proxy_senha", "\"q\""}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja &amp; Cia</SSID>"
     "<seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>1</proxy><proxy_ip>&lt;x&gt;</proxy_ip>"
     "<proxy_porta>80</proxy_porta><proxy_user>a&amp;b</proxy_user><proxy_senha>&quot;q&quot;</proxy_senha>"
     "</config>"},
    {"AccentsAreUtf8",
     {{"tipoInter", "WIFI"}, {"SSID", "Café Ação"}, {"seg", "NONE"}, {"tipoLan", "DHCP"}, {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
     "<SSID>Caf\xC3\xA9 A\xC3\xA7\xC3\xA3o</SSID><seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"ConditionsAreCaseSensitive",
     {{"tipoInter", "wifi"}, {"SSID", "Loja"}, {"seg", "none"}, {"tipoLan", "pppoe"}, {"usuario", "ana"},
      {"proxy", "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>wifi</tipoInter><tipoLan>pppoe</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"ProxyThatIsNoNumberHasNoDetails",
     {{"tipoInter", "ETHE"}, {"tipoLan", "DHCP"}, {"proxy", "x"}, {"proxy_ip", "10.0.0.5"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>x</proxy></config>"},
    {"ProxyOutOfRangeHasNoDetails",
     {{"tipoInter", "ETHE"}, {"tipoLan", "DHCP"}, {"proxy", "7"}, {"proxy_ip", "10.0.0.5"}},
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
    for (const auto& [name, value] : c.stored)
        cds.SetFieldAsString(QString::fromLatin1(name), QString::fromUtf8(value));
    cds.Post();
    EXPECT_EQ(geraxml(cds), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, Document, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

} // namespace
