/*
 * Checks the XML text of the network settings byte for byte, and the copy of it that hides the
 * passwords. Each row of the table puts its values into a new ParameterStore in a temporary
 * directory and compares what confRedeDocument builds from it. Together the rows show which
 * elements depend on tipoInter, seg, tipoLan and proxy, and how the values are escaped and
 * encoded. The last test needs no store, since it works on a literal document.
 */
#include "store/ParameterStore.h"
#include "platform/PasswordVault.h"
#include "store/ConfRedeDocument.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<ParameterField, const char*>>;

// One row: the fields to set and the whole document they must give. A field that is not listed
// stays unset, and an element written for it is empty, as lanDNS2 and the row without fields show.
struct DocumentCase {
    const char* name;
    Fields stored;
    // The exact bytes, with no white space or line end between the elements. Accents are written
    // as UTF-8 escapes, so the expected bytes do not hang on the encoding of the source: "ã" is C3
    // A3.
    const char* expected;
};

// Makes a failure show the name of the row instead of the bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rules the rows pin down: tipoInter, tipoLan and proxy are written even when empty. WIFI adds
// SSID and seg, and also codigo unless seg is NONE, so the unlisted WPA2 carries its key. IPFIX
// adds the five address elements, PPPoE adds usuario and senha, and proxy 1 adds the four proxy
// details. Proxy 0, 2, 7 and x add none. Values are compared with their case, so "wifi" and
// "pppoe" add nothing although they are written out as stored.
const DocumentCase kDocuments[] = {
    {"EthernetDhcpNoProxy",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"LeftoverTextsOfUnusedModesStayOut",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::SSID, "Loja"}, {ParameterField::seg, "WEP"}, {ParameterField::codigo, "chave"},
      {ParameterField::tipoLan, "DHCP"}, {ParameterField::lanIP, "192.168.0.10"}, {ParameterField::usuario, "ana"}, {ParameterField::senha, "x"},
      {ParameterField::proxy, "0"}, {ParameterField::proxy_ip, "10.0.0.5"}, {ParameterField::proxy_porta, "3128"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"FixedIpWithProxySettings",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "IPFIX"}, {ParameterField::lanIP, "192.168.0.10"},
      {ParameterField::lanMask, "255.255.255.0"}, {ParameterField::lanGW, "192.168.0.1"}, {ParameterField::lanDNS1, "8.8.8.8"},
      {ParameterField::lanDNS2, "8.8.4.4"}, {ParameterField::proxy, "1"}, {ParameterField::proxy_ip, "10.0.0.5"}, {ParameterField::proxy_porta, "3128"},
      {ParameterField::proxy_user, "joao"}, {ParameterField::proxy_senha, "s3nh4"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
     "<lanIP>192.168.0.10</lanIP><lanMask>255.255.255.0</lanMask><lanGW>192.168.0.1</lanGW>"
     "<lanDNS1>8.8.8.8</lanDNS1><lanDNS2>8.8.4.4</lanDNS2><proxy>1</proxy><proxy_ip>10.0.0.5</proxy_ip>"
     "<proxy_porta>3128</proxy_porta><proxy_user>joao</proxy_user><proxy_senha>s3nh4</proxy_senha></config>"},
    {"TransparentProxyHasNoDetails",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "2"}, {ParameterField::proxy_ip, "10.0.0.5"},
      {ParameterField::proxy_porta, "3128"}, {ParameterField::proxy_user, "joao"}, {ParameterField::proxy_senha, "s3nh4"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>2</proxy></config>"},
    {"FixedIpWithEmptyDns2KeepsTheElement",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "IPFIX"}, {ParameterField::lanIP, "10.1.1.2"},
      {ParameterField::lanMask, "255.0.0.0"}, {ParameterField::lanGW, "10.1.1.1"}, {ParameterField::lanDNS1, "10.1.1.1"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
     "<lanIP>10.1.1.2</lanIP><lanMask>255.0.0.0</lanMask><lanGW>10.1.1.1</lanGW><lanDNS1>10.1.1.1</lanDNS1>"
     "<lanDNS2></lanDNS2><proxy>0</proxy></config>"},
    {"PppoeCarriesUserAndPassword",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "PPPoE"}, {ParameterField::lanIP, "192.168.0.10"},
      {ParameterField::usuario, "cliente@isp"}, {ParameterField::senha, "pw"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>PPPoE</tipoLan>"
     "<usuario>cliente@isp</usuario><senha>pw</senha><proxy>0</proxy></config>"},
    {"WifiOpenNetworkHasNoKey",
     {{ParameterField::tipoInter, "WIFI"}, {ParameterField::SSID, "Loja"}, {ParameterField::seg, "NONE"}, {ParameterField::codigo, "chave"},
      {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"WifiWepCarriesTheKey",
     {{ParameterField::tipoInter, "WIFI"}, {ParameterField::SSID, "Loja"}, {ParameterField::seg, "WEP"}, {ParameterField::codigo, "chave"},
      {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>WEP</seg><codigo>chave</codigo><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"WifiWithUnknownSecurityCarriesTheKey",
     {{ParameterField::tipoInter, "WIFI"}, {ParameterField::SSID, "Loja"}, {ParameterField::seg, "WPA2"}, {ParameterField::codigo, "chave"},
      {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja</SSID>"
     "<seg>WPA2</seg><codigo>chave</codigo><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"AmpersandAndMarkupTravelAsEntities",
     {{ParameterField::tipoInter, "WIFI"}, {ParameterField::SSID, "Loja & Cia"}, {ParameterField::seg, "NONE"}, {ParameterField::tipoLan, "DHCP"},
      {ParameterField::proxy, "1"}, {ParameterField::proxy_ip, "<x>"}, {ParameterField::proxy_porta, "80"}, {ParameterField::proxy_user, "a&b"},
      {ParameterField::proxy_senha, "\"q\""}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter><SSID>Loja &amp; Cia</SSID>"
     "<seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>1</proxy><proxy_ip>&lt;x&gt;</proxy_ip>"
     "<proxy_porta>80</proxy_porta><proxy_user>a&amp;b</proxy_user><proxy_senha>&quot;q&quot;</proxy_senha>"
     "</config>"},
    {"AccentsAreUtf8",
     {{ParameterField::tipoInter, "WIFI"}, {ParameterField::SSID, "Café Ação"}, {ParameterField::seg, "NONE"}, {ParameterField::tipoLan, "DHCP"},
      {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
     "<SSID>Caf\xC3\xA9 A\xC3\xA7\xC3\xA3o</SSID><seg>NONE</seg><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"},
    {"ConditionsAreCaseSensitive",
     {{ParameterField::tipoInter, "wifi"}, {ParameterField::SSID, "Loja"}, {ParameterField::seg, "none"}, {ParameterField::tipoLan, "pppoe"},
      {ParameterField::usuario, "ana"}, {ParameterField::proxy, "0"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>wifi</tipoInter><tipoLan>pppoe</tipoLan>"
     "<proxy>0</proxy></config>"},
    {"ProxyThatIsNoNumberHasNoDetails",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "x"}, {ParameterField::proxy_ip, "10.0.0.5"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>x</proxy></config>"},
    {"ProxyOutOfRangeHasNoDetails",
     {{ParameterField::tipoInter, "ETHE"}, {ParameterField::tipoLan, "DHCP"}, {ParameterField::proxy, "7"}, {ParameterField::proxy_ip, "10.0.0.5"}},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
     "<proxy>7</proxy></config>"},
    {"EmptyRecordStillHasTheThreeAlwaysElements",
     {},
     "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter></tipoInter><tipoLan></tipoLan>"
     "<proxy></proxy></config>"},
};

// GoogleTest builds a new fixture for each row, so no row sees the settings of another. The order
// of the members matters: they are built from top to bottom and destroyed in reverse.
class Document : public ::testing::TestWithParam<DocumentCase> {
protected:
    // Comes first because both paths below are made from it; it is destroyed last, and removes the
    // directory with its files then.
    QTemporaryDir dir;
    // Must stand before the store, whose construction is given this vault.
    SodiumPasswordVault vault{QDir(dir.path()).filePath(QStringLiteral("chave"))};
    // The file does not exist yet in the new directory, so the row starts from a record without
    // values of its own.
    ParameterStore store{QDir(dir.path()).filePath(QStringLiteral("Parametros.xml")), vault};
};

TEST_P(Document, IsBuiltFromTheStoredRecord)
{
    const DocumentCase& c = GetParam();
    // Sets all the fields of a row within one edit. The row without fields still goes through an
    // edit, one that changes nothing.
    store.edit([&] {
        for (const auto& [field, value] : c.stored)
            store.setStringValue(field, QString::fromUtf8(value));
    });
    // Comparing bytes and not parsed XML also catches a change in the order of the elements, in
    // the escaping or in the encoding.
    EXPECT_EQ(confRedeDocument(store), QByteArray(c.expected));
}

// The row names end up in the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Document, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<DocumentCase>& paramInfo) { return paramInfo.param.name; });

// What `rede --mostrar` shows: the passwords' text hidden, everything else as sent.
TEST(HiddenPasswords, OnlyThePasswordsTextIsHidden)
{
    // Holds the three password elements in three different states: codigo with plain text, senha
    // with an entity inside and proxy_senha empty. The two user names stand next to them and must
    // come through unchanged.
    const QByteArray sent = "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
                            "<SSID>loja</SSID><seg>WEP</seg><codigo>wifi-123</codigo><tipoLan>PPPoE</tipoLan>"
                            "<usuario>u</usuario><senha>p&amp;p</senha><proxy>1</proxy><proxy_ip>1.2.3.4</proxy_ip>"
                            "<proxy_porta>8080</proxy_porta><proxy_user>x</proxy_user><proxy_senha></proxy_senha>"
                            "</config>";
    // The mask has eight stars whatever the length: "wifi-123" has eight characters and "p&p"
    // three, and both look the same afterwards. The entity is replaced as a whole with the rest of
    // the text. An empty password stays empty, so one can still see that none was set.
    EXPECT_EQ(withHiddenPasswords(sent),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
                         "<SSID>loja</SSID><seg>WEP</seg><codigo>********</codigo><tipoLan>PPPoE</tipoLan>"
                         "<usuario>u</usuario><senha>********</senha><proxy>1</proxy><proxy_ip>1.2.3.4</proxy_ip>"
                         "<proxy_porta>8080</proxy_porta><proxy_user>x</proxy_user><proxy_senha></proxy_senha>"
                         "</config>"));
}

} // namespace
