/*
 * Drives the network page through its own widgets and checks which fields each choice opens, what
 * reaches the simulated device and what the store keeps. The page loads the stored record when it
 * comes into view, so the tests show the window and write the record before they open the page.
 * Choices and texts stay on the page until a send with a code of eight characters; the store then
 * takes them and the document for the device follows from the stored values. Expected boxes are
 * queued before the click or key that brings them up.
 */
#include "store/ParameterStore.h"
#include "satlib/SatLibrary.h"
#include "pages/network/NetworkPage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/SefazMessageDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<ParameterField, const char*>>;

// Puts values into the store's record as a Parametros.xml of an earlier run would.
void storeRecord(MainWindow& w, const Fields& fields)
{
    // This is the window's own store, the one the page reads. The page does not follow later
    // changes, so call this before opening or reopening it.
    ParameterStore& store = w.store();
    store.edit([&] {
        for (const auto& [field, value] : fields)
            store.setStringValue(field, QString::fromUtf8(value));
    });
}

// What the store holds now, as opposed to what the page shows; the two differ while edits are
// unsent.
QString stored(MainWindow& w, ParameterField field)
{
    return w.store().stringValue(field);
}

// 1 when every widget is enabled, 0 when none is, -1 when they differ.
int enabled(std::initializer_list<QWidget*> widgets)
{
    // With three of five widgets enabled the sum is 3, neither 5 nor 0, and the result is -1. That
    // matches no expected state, so a group that is only partly switched fails the test.
    int on = 0;
    // In Qt a widget also counts as disabled when one of its parents is.
    for (QWidget* w : widgets)
        on += w->isEnabled() ? 1 : 0;
    return on == int(widgets.size()) ? 1 : on == 0 ? 0 : -1;
}

// The five address fields, which are expected to open and close together with the IP FIXO mode.
int addressState(NetworkPage& p)
{
    return enabled({p.ipEdit, p.netmaskEdit, p.gatewayEdit, p.primaryDnsEdit, p.secondaryDnsEdit});
}

// The four proxy fields, open only under COM CONFIGURAÇÃO among the modes in the list.
int proxyState(NetworkPage& p)
{
    return enabled({p.proxyIpEdit, p.proxyPortEdit, p.proxyUserEdit, p.proxyPasswordEdit});
}

// Leaves the Wi-Fi password out, because that field follows the security list as well and can be
// open while these three are closed.
int wifiState(NetworkPage& p)
{
    return enabled({p.ssidEdit, p.securityList, p.securityLabel});
}

// Finds the label through its buddy link and searches only below the parent of the field. The
// callers use the result without a check, so `field` must have such a label there.
QLabel* labelOf(QWidget* field)
{
    for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

// The window on the screen: the page fills itself when it comes into view.
MainWindow& startShown(TestProgram& program)
{
    // A started program is not enough: without show() the page would get no show event and would
    // keep its fields unfilled.
    MainWindow& w = program.start();
    w.show();
    return w;
}

// The next opening of the page, coming from another page.
void reopen(MainWindow& w)
{
    // Leaving first is what makes the second click an opening; a press while the page is already
    // in view loads nothing.
    w.activationPageButton->click();
    w.networkPageButton->click();
}

// Chooses an item of a list by its text, as a user picking it.
void choose(QComboBox* list, const char* item)
{
    const int i = list->findText(QString::fromUtf8(item));
    // findText gives -1 for an unknown text, and setting that index would quietly clear the
    // choice. The assertion ends only this function, not the test that called it.
    ASSERT_GE(i, 0) << item;
    // Sends its change signal only when the index differs, so choosing the current item again sets
    // nothing in motion.
    list->setCurrentIndex(i);
}

TEST(NetworkPage, DefaultRecordOpensAsEthernetDhcpWithoutProxy)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    // Typed before the page is opened, so that the check at the end can tell whether opening it
    // touches the field.
    p.activationCodeEdit->setText(QStringLiteral("typed before"));

    w.networkPageButton->click();

    EXPECT_EQ(w.pageStack->currentWidget(), &p);
    EXPECT_EQ(p.caption(), QStringLiteral("CONFIGURAÇÕES DE REDE"));
    EXPECT_EQ(p.networkTypeList->currentText(), QStringLiteral("ETHERNET"));
    EXPECT_EQ(p.lanModeList->currentText(), QStringLiteral("DHCP"));
    EXPECT_EQ(p.proxyModeList->currentText(), QStringLiteral("NENHUM"));
    EXPECT_EQ(p.securityList->currentIndex(), -1); // the default record has no security value
    EXPECT_EQ(addressState(p), 0);
    EXPECT_EQ(proxyState(p), 0);
    EXPECT_EQ(wifiState(p), 0);
    EXPECT_FALSE(p.wifiPasswordEdit->isEnabled());
    EXPECT_FALSE(p.accessUserEdit->isEnabled());
    EXPECT_FALSE(p.accessPasswordEdit->isEnabled());
    // The name of the edit goes into the message, as the loop would otherwise not say which field
    // failed.
    for (QLineEdit* edit : {p.ipEdit, p.netmaskEdit, p.gatewayEdit, p.primaryDnsEdit, p.secondaryDnsEdit, p.proxyIpEdit,
                            p.proxyPortEdit, p.proxyUserEdit, p.proxyPasswordEdit, p.ssidEdit, p.wifiPasswordEdit, p.accessUserEdit,
                            p.accessPasswordEdit})
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
    // Labelled edits grey their labels with them.
    EXPECT_FALSE(labelOf(p.ipEdit)->isEnabled());
    EXPECT_FALSE(labelOf(p.proxyPasswordEdit)->isEnabled());
    // The Wi-Fi and PPPoE controls stay out of sight.
    for (QWidget* hidden : {static_cast<QWidget*>(p.ssidEdit), static_cast<QWidget*>(p.securityList),
                            static_cast<QWidget*>(p.securityLabel), static_cast<QWidget*>(p.wifiPasswordEdit),
                            static_cast<QWidget*>(p.accessUserEdit), static_cast<QWidget*>(p.accessPasswordEdit)})
        EXPECT_FALSE(hidden->isVisibleTo(&p)) << hidden->objectName().toStdString();
    // Opening the page leaves the activation code alone.
    EXPECT_EQ(p.activationCodeEdit->text(), QStringLiteral("typed before"));
    // Opening the page brings up no box.
    EXPECT_TRUE(program.ui.shown.isEmpty());
}

// The page fills itself when it comes into view: pressing its side-bar button again while it
// shows, or the window coming back from minimised, keeps what the user has not sent yet.
TEST(NetworkPage, UnsentEditsSurviveASecondPressAndARestore)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    w.networkPageButton->click();
    ASSERT_EQ(p.lanModeList->currentText(), QStringLiteral("DHCP"));
    // Differs from the stored DHCP, so an unwanted reload would show in the list, in the address
    // text and in the enabled state.
    choose(p.lanModeList, "IP FIXO");
    p.ipEdit->setText(QStringLiteral("192.168.0.10"));

    w.networkPageButton->click();
    EXPECT_EQ(p.lanModeList->currentText(), QStringLiteral("IP FIXO"));
    EXPECT_EQ(p.ipEdit->text(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(addressState(p), 1);

    w.setWindowState(Qt::WindowMinimized);
    // Lets the change of window state be handled before the next step; without it the events of
    // the restore might come after the checks.
    QApplication::processEvents();
    w.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_EQ(p.lanModeList->currentText(), QStringLiteral("IP FIXO"));
    EXPECT_EQ(p.ipEdit->text(), QStringLiteral("192.168.0.10"));

    // Opened again from another page: the stored settings, the edits not sent are gone.
    reopen(w);
    EXPECT_EQ(p.lanModeList->currentText(), QStringLiteral("DHCP"));
    EXPECT_EQ(p.ipEdit->text(), QString());
    EXPECT_EQ(addressState(p), 0);
    EXPECT_TRUE(program.ui.shown.isEmpty());
}

// One choice in one list, and the state of the four groups after it.
struct RuleStep {
    // Passed to findChild, so it must match the object name exactly, capitals included.
    const char* list; // objectName of the list
    const char* item;
    int address, proxy, wifi, key; // expected enabled states (see enabled())
};

// Walks through the lists in one go on a single page, with a text in an address field and in a
// proxy field that must survive each step.
TEST(NetworkPage, EachListEnablesWhatItsModeUsesAndDisabledFieldsKeepTheirText)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    w.networkPageButton->click();
    // Both fields are disabled at this point; setText works on them all the same.
    p.ipEdit->setText(QStringLiteral("192.168.0.10"));
    p.proxyIpEdit->setText(QStringLiteral("10.0.0.5"));

    // Each step starts from the state the one before left. After IP FIXO and COM CONFIGURAÇÃO both
    // groups are open, and DHCP then closes the addresses but not the proxy fields. WEP opens the
    // key although the interface is ETHERNET, while the other Wi-Fi fields stay closed. The last
    // step still has the key open from WPA ENTERPRISE, so changing a new step in the middle can
    // alter the expected values after it.
    const RuleStep steps[] = {
        {"CbotipoLan", "IP FIXO", 1, 0, 0, 0},
        {"cboProxy", "COM CONFIGURAÇÃO", 1, 1, 0, 0},
        {"CbotipoLan", "DHCP", 0, 1, 0, 0},
        {"cboProxy", "TRANSPARENTE", 0, 0, 0, 0},
        {"cboProxy", "COM CONFIGURAÇÃO", 0, 1, 0, 0},
        {"cboProxy", "NENHUM", 0, 0, 0, 0},
        {"Cboseg", "WEP", 0, 0, 0, 1},
        {"Cboseg", "NONE", 0, 0, 0, 0},
        {"Cboseg", "WPA ENTERPRISE", 0, 0, 0, 1},
        {"CbotipoLan", "IP FIXO", 1, 0, 0, 1},
    };
    for (const RuleStep& s : steps) {
        // Adds the list and the item to a failure message, since the checks are the same lines for
        // every step.
        SCOPED_TRACE(std::string(s.list) + " " + s.item);
        choose(p.findChild<QComboBox*>(QString::fromLatin1(s.list)), s.item);
        EXPECT_EQ(addressState(p), s.address);
        EXPECT_EQ(proxyState(p), s.proxy);
        EXPECT_EQ(wifiState(p), s.wifi);
        EXPECT_EQ(p.wifiPasswordEdit->isEnabled(), s.key == 1);
        // No step chooses PPPoE, so the access fields stay closed throughout.
        EXPECT_FALSE(p.accessUserEdit->isEnabled());
        EXPECT_FALSE(p.accessPasswordEdit->isEnabled());
        // The gateway stands for its group here: the label must follow its field both ways.
        EXPECT_EQ(labelOf(p.gatewayEdit)->isEnabled(), s.address == 1);
        EXPECT_EQ(p.ipEdit->text(), QStringLiteral("192.168.0.10"));
        EXPECT_EQ(p.proxyIpEdit->text(), QStringLiteral("10.0.0.5"));
    }

    // Nothing was sent: the next opening shows the stored settings again.
    reopen(w);
    EXPECT_EQ(p.lanModeList->currentText(), QStringLiteral("DHCP"));
    EXPECT_EQ(p.ipEdit->text(), QString());
    EXPECT_EQ(addressState(p), 0);
    // The choices above changed the page alone; the store still has its first value.
    EXPECT_EQ(stored(w, ParameterField::tipoLan), QStringLiteral("DHCP"));
    EXPECT_TRUE(program.ui.shown.isEmpty());
}

TEST(NetworkPage, StoredWifiAndPppoeShowNoChoiceAndSurviveASend)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    // The interface and LAN lists do not offer WIFI and PPPoE. The record has to come from the
    // store, as it could not be chosen on the page.
    storeRecord(w, {{ParameterField::tipoInter, "WIFI"}, {ParameterField::SSID, "Loja & Cia"}, {ParameterField::seg, "WEP"},
                    {ParameterField::codigo, "chave01"}, {ParameterField::tipoLan, "PPPoE"}, {ParameterField::usuario, "cliente@isp"},
                    {ParameterField::senha, "pw"}, {ParameterField::proxy, "0"}});

    w.networkPageButton->click();
    EXPECT_EQ(p.networkTypeList->currentIndex(), -1);
    EXPECT_EQ(p.lanModeList->currentIndex(), -1);
    EXPECT_EQ(p.securityList->currentText(), QStringLiteral("WEP"));
    EXPECT_EQ(p.proxyModeList->currentText(), QStringLiteral("NENHUM"));
    EXPECT_EQ(wifiState(p), 1); // no interface chosen: the Wi-Fi fields are open
    EXPECT_TRUE(p.wifiPasswordEdit->isEnabled());
    EXPECT_EQ(addressState(p), 1); // as built: no addressing rule applies
    EXPECT_EQ(p.ssidEdit->text(), QStringLiteral("Loja & Cia"));
    EXPECT_EQ(p.wifiPasswordEdit->text(), QStringLiteral("chave01"));
    EXPECT_EQ(p.accessUserEdit->text(), QStringLiteral("cliente@isp"));
    EXPECT_EQ(p.accessPasswordEdit->text(), QStringLiteral("pw"));

    // Choosing the interface closes the Wi-Fi fields, the key included.
    choose(p.networkTypeList, "ETHERNET");
    EXPECT_EQ(wifiState(p), 0);
    EXPECT_FALSE(p.wifiPasswordEdit->isEnabled());

    // A choice made and not sent is gone at the next opening: the stored mode shows again.
    choose(p.lanModeList, "DHCP");
    reopen(w);
    EXPECT_EQ(p.lanModeList->currentIndex(), -1);
    EXPECT_EQ(p.networkTypeList->currentIndex(), -1);
    // Reopening also takes back the ETHERNET choice, and with it the closing of the Wi-Fi fields.
    EXPECT_EQ(wifiState(p), 1);

    // Sent with no item chosen in two lists. An index of -1 must leave the stored value alone, or
    // the document would lose WIFI and PPPoE.
    p.activationCodeEdit->setText(kActivationCode);
    program.ui.expectMessage(QStringLiteral("12000: Rede configurada com sucesso"));
    p.sendButton->click();

    // Argument 2 is the document. The ampersand of the SSID is escaped in it, while the store
    // keeps the plain text, as checked below.
    EXPECT_EQ(program.device().arg("ConfigurarInterfaceDeRede", 2),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>WIFI</tipoInter>"
                         "<SSID>Loja &amp; Cia</SSID><seg>WEP</seg><codigo>chave01</codigo>"
                         "<tipoLan>PPPoE</tipoLan><usuario>cliente@isp</usuario><senha>pw</senha>"
                         "<proxy>0</proxy></config>"));
    EXPECT_EQ(stored(w, ParameterField::tipoInter), QStringLiteral("WIFI"));
    EXPECT_EQ(stored(w, ParameterField::tipoLan), QStringLiteral("PPPoE"));
    EXPECT_EQ(stored(w, ParameterField::SSID), QStringLiteral("Loja & Cia"));
    EXPECT_EQ(stored(w, ParameterField::senha), QStringLiteral("pw"));
    EXPECT_TRUE(program.ui.queueEmpty());
}

TEST(NetworkPage, OddStoredValuesShowNoChoiceAndAreKept)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    // A number outside the list and a text that is no number: both must lead to no choice, not to
    // an item or an error.
    for (const char* proxy : {"7", "x"}) {
        SCOPED_TRACE(proxy);
        storeRecord(w, {{ParameterField::tipoInter, "ETHE"}, {ParameterField::seg, "WPA2"}, {ParameterField::tipoLan, "DHCP"},
                        {ParameterField::proxy, proxy}, {ParameterField::proxy_ip, "10.0.0.5"}});
        // The same window serves both rounds, so the page has to be left and opened again to load
        // the new record.
        reopen(w);
        EXPECT_EQ(p.securityList->currentIndex(), -1);
        EXPECT_EQ(p.proxyModeList->currentIndex(), -1);
        // Still shown on the page, although the document below leaves proxy_ip out because proxy
        // is not 1.
        EXPECT_EQ(p.proxyIpEdit->text(), QStringLiteral("10.0.0.5"));

        // A refusal by the device, so that the checks below also show the odd values surviving a
        // send that fails.
        program.device().forceNext("ConfigurarInterfaceDeRede", "123002|12002|Dados fora do padrão a ser informado||");
        p.activationCodeEdit->setText(kActivationCode);
        program.ui.expectMessage(QStringLiteral("12002: Dados fora do padrão a ser informado"));
        p.sendButton->click();

        EXPECT_EQ(program.device().arg("ConfigurarInterfaceDeRede", 2),
                  QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                             "<tipoLan>DHCP</tipoLan><proxy>")
                      + proxy + "</proxy></config>");
        // WPA2 is not sent, as the interface is ETHE, and the list shows no choice for it; even so
        // it must not be lost from the store.
        EXPECT_EQ(stored(w, ParameterField::seg), QStringLiteral("WPA2"));
        EXPECT_EQ(stored(w, ParameterField::proxy), QString::fromLatin1(proxy));
    }
    EXPECT_TRUE(program.ui.queueEmpty());
}

// One way of entering the code and what should come of it.
struct CodeCase {
    const char* name;
    const char* typed;
    // Enter pressed in the code field instead of a click on the send button; both must start the
    // same request.
    bool byEnter;
    const char* sent; // nullptr: refused
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SendCode, OnlyACodeOfEightCharactersIsSentTrimmed)
{
    const CodeCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    w.networkPageButton->click();
    // Changes proxy from the stored 0 to 2, so the stored value later tells whether the page was
    // saved.
    choose(p.proxyModeList, "TRANSPARENTE");
    p.activationCodeEdit->setText(QString::fromUtf8(c.typed));
    // Each case brings up exactly one box: the answer of the device or the complaint about the
    // length.
    program.ui.expectMessage(c.sent ? QStringLiteral("12000: Rede configurada com sucesso") : kShortCode);

    if (c.byEnter) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(p.activationCodeEdit, &enter);
    } else {
        p.sendButton->click();
    }

    // The code is cleared after a refusal as well as after a send, so it has to be typed again for
    // the next try.
    EXPECT_EQ(p.activationCodeEdit->text(), QString());
    EXPECT_TRUE(program.ui.queueEmpty());
    if (!c.sent) {
        EXPECT_EQ(program.device().callCount("ConfigurarInterfaceDeRede"), 0);
        EXPECT_EQ(stored(w, ParameterField::proxy), QStringLiteral("0")); // nothing stored
        return;
    }
    EXPECT_EQ(program.device().callCount("ConfigurarInterfaceDeRede"), 1);
    EXPECT_EQ(program.device().arg("ConfigurarInterfaceDeRede", 1), QByteArray(c.sent));
    // The window keeps the session number of the call, and the device must have been given that
    // same one.
    EXPECT_EQ(program.device().arg("ConfigurarInterfaceDeRede", 0), w.lastCall.sessionNumber.toLatin1());
    EXPECT_EQ(stored(w, ParameterField::proxy), QStringLiteral("2"));
    // The status line shows the answer as it came, separators included and with the session number
    // in front.
    EXPECT_EQ(w.statusLineLabel->text(), w.lastCall.sessionNumber + QStringLiteral("|12000|Rede configurada com sucesso||"));
}

// The length counts after trimming: "  1234567 " is ten characters long but only seven remain, so
// it is refused. Tabs are trimmed like blanks, and letters are accepted as well as digits.
INSTANTIATE_TEST_SUITE_P(Codes, SendCode,
                         ::testing::Values(CodeCase{"SevenBetweenBlanks", "  1234567 ", false, nullptr},
                                           CodeCase{"Empty", "", false, nullptr},
                                           CodeCase{"EightBetweenBlanks", " \t12345678  ", false, "12345678"},
                                           CodeCase{"EnterOnThePage", "abcdefgh", true, "abcdefgh"}),
                         [](const ::testing::TestParamInfo<CodeCase>& paramInfo) { return paramInfo.param.name; });

TEST(NetworkPage, FixedIpWithProxyReachesTheDeviceAndItsStatus)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    w.networkPageButton->click();
    // The choices come before the texts, as a user would have to do it, since the address and
    // proxy fields are closed until then.
    choose(p.lanModeList, "IP FIXO");
    p.ipEdit->setText(QStringLiteral("192.168.0.10"));
    p.netmaskEdit->setText(QStringLiteral("255.255.255.0"));
    p.gatewayEdit->setText(QStringLiteral("192.168.0.1"));
    p.primaryDnsEdit->setText(QStringLiteral("8.8.8.8"));
    p.secondaryDnsEdit->setText(QStringLiteral("8.8.4.4"));
    choose(p.proxyModeList, "COM CONFIGURAÇÃO");
    p.proxyIpEdit->setText(QStringLiteral("10.0.0.5"));
    p.proxyPortEdit->setText(QStringLiteral("312899")); // the store keeps five characters
    p.proxyUserEdit->setText(QStringLiteral("joão"));
    p.proxyPasswordEdit->setText(QStringLiteral("s3nh4"));
    p.activationCodeEdit->setText(kActivationCode);
    program.ui.expectMessage(QStringLiteral("12000: Rede configurada com sucesso"));
    p.sendButton->click();

    // The port goes out as 31289, the shortened value, which shows that the document is made from
    // what the store kept and not from the text on the page.
    EXPECT_EQ(program.device().arg("ConfigurarInterfaceDeRede", 2),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                         "<tipoLan>IPFIX</tipoLan><lanIP>192.168.0.10</lanIP><lanMask>255.255.255.0</lanMask>"
                         "<lanGW>192.168.0.1</lanGW><lanDNS1>8.8.8.8</lanDNS1><lanDNS2>8.8.4.4</lanDNS2>"
                         "<proxy>1</proxy><proxy_ip>10.0.0.5</proxy_ip><proxy_porta>31289</proxy_porta>"
                         "<proxy_user>jo\xC3\xA3o</proxy_user><proxy_senha>s3nh4</proxy_senha></config>"));
    EXPECT_EQ(stored(w, ParameterField::proxy), QStringLiteral("1"));
    EXPECT_EQ(stored(w, ParameterField::proxy_porta), QStringLiteral("31289"));
    EXPECT_TRUE(program.ui.queueEmpty());

    // The simulated device now reports the addresses it was given.
    char code[] = "12345678";
    // Asks the library directly, without the page, so the answer shows what the device itself took
    // from the document.
    const QList<QByteArray> status = QByteArray(w.sat.ConsultarStatusOperacional(424242, code)).split('|');
    // Must hold before the fields are read, the highest index used being 12.
    ASSERT_GE(status.size(), 13);
    EXPECT_EQ(status[1], "10000");
    EXPECT_EQ(status[6], "IPFIX");
    EXPECT_EQ(status[7], "192.168.000.010");
    EXPECT_EQ(status[9], "255.255.255.000");
    EXPECT_EQ(status[10], "192.168.000.001");
    EXPECT_EQ(status[11], "008.008.008.008");
    EXPECT_EQ(status[12], "008.008.004.004");
}

TEST(NetworkPage, DefaultSettingsSendTheDefaultConfRedeText)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    w.networkPageButton->click();
    w.networkPage->activationCodeEdit->setText(kActivationCode);
    program.ui.expectMessage(QStringLiteral("12000: Rede configurada com sucesso"));
    w.networkPage->sendButton->click();

    const QByteArray sent = program.device().arg("ConfigurarInterfaceDeRede", 2);
    EXPECT_EQ(sent, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                               "<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>"));
    // The ConfRede.xml file holds the same bytes followed by one line end, which the text sent
    // does not have.
    EXPECT_EQ(sent + "\r\n", program.fileBytes("ConfRede.xml"));
}

// One raw answer of the device and the boxes it must bring up.
struct AnswerCase {
    const char* name;
    const char* answer;
    const char* message; // nullptr: no box
    // The whole text of the memo: the code line, a blank line and then the message of the tax
    // authority.
    const char* sefaz;   // nullptr: no tax authority box
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Has no members, as each case starts its own program with a device of its own.
class SendAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SendAnswer, ShowsTheMessageThenTheTaxAuthorityThenTheStatusLine)
{
    const AnswerCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = startShown(program);
    NetworkPage& p = *w.networkPage;
    w.networkPageButton->click();
    program.device().forceNext("ConfigurarInterfaceDeRede", c.answer);
    if (c.message)
        program.ui.expectMessage(QString::fromUtf8(c.message));
    // Filled by the handler while the box is open; after the click it would be too late to see the
    // status line still empty.
    QString memo, statusDuringBox;
    if (c.sefaz)
        program.ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) {
            memo = w.sefazMessageDialog->messageMemo->toPlainText();
            statusDuringBox = w.statusLineLabel->text();
        });
    p.activationCodeEdit->setText(kActivationCode);
    p.sendButton->click();

    EXPECT_TRUE(program.ui.queueEmpty());
    // Checked for the cases without a box too, where the list must be empty.
    EXPECT_EQ(program.ui.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    if (c.sefaz) {
        EXPECT_EQ(memo, QString::fromUtf8(c.sefaz));
        // An unopened box would leave this text empty as well; the check of the memo above rules
        // that out.
        EXPECT_EQ(statusDuringBox, QString()); // the answer reaches the status line last
        // Guards the two indexes that follow, which check that the message box came before the tax
        // authority's.
        ASSERT_EQ(program.ui.shown.size(), 2);
        EXPECT_EQ(program.ui.shown[0].kind, QStringLiteral("message"));
        EXPECT_EQ(program.ui.shown[1].kind, QStringLiteral("dialog"));
    }
    // The raw answer appears here in all cases, even when it cannot be split and no box is shown.
    EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(c.answer));
    EXPECT_EQ(p.activationCodeEdit->text(), QString());
}

// In "123456|12099|Erro desconhecido|1234|Falha na SEFAZ" field 2 is the message, and fields 3 and
// 4 belong to the tax authority. With "0000" in field 2 everything after it moves up by one, so
// the message is field 3. When that field is absent, as in "123456|12000|0000", there is no
// message and no box.
INSTANTIATE_TEST_SUITE_P(
    Answers, SendAnswer,
    ::testing::Values(
        AnswerCase{"Refused", "123002|12002|Dados fora do padrão a ser informado||",
                   "12002: Dados fora do padrão a ser informado", nullptr},
        // After a four-digit field 2 the tax authority's fields are 4 and 5 (here empty): the
        // message is never read as a code.
        AnswerCase{"FourCharacterField2", "123456|12000|0000|Rede configurada com sucesso||",
                   "12000: Rede configurada com sucesso", nullptr},
        AnswerCase{"FourCharacterField2WithTaxAuthority", "123456|12000|0000|Rede configurada com sucesso|1234|Ok",
                   "12000: Rede configurada com sucesso", "Código: 1234\n\nOk"},
        AnswerCase{"TaxAuthorityAnswered", "123456|12099|Erro desconhecido|1234|Falha na SEFAZ",
                   "12099: Erro desconhecido", "Código: 1234\n\nFalha na SEFAZ"},
        AnswerCase{"NoSeparator", "Resposta sem nenhum separador", nullptr, nullptr},
        AnswerCase{"FourCharactersButNoField3", "123456|12000|0000", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<AnswerCase>& paramInfo) { return paramInfo.param.name; });

} // namespace
