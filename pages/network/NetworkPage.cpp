/*
 * Shows the stored network settings, lets the user edit them and sends them to the device. Each
 * time the page appears, showStoredSettings() loads the store into the controls, and the four list
 * handlers enable the fields that suit the choices. A send goes the other way: storePage() writes
 * the controls to the store, and the XML document is then built from the store, not from the
 * controls. List positions link the two sides, so the visible choices and the value lists must
 * keep the same order.
 */
#include "pages/network/NetworkPage.h"

#include "widgets/CallSequence.h"
#include "store/ParameterStore.h"
#include "satlib/SatLibrary.h"
#include "device/Text.h"
#include "widgets/Controls.h"
#include "store/ConfRedeDocument.h"
#include "device/DeviceRules.h"
#include "store/StoredSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NetworkPage::NetworkPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabConfRede"), QStringLiteral("CONFIGURAÇÕES DE REDE"), {}, parent)
{
    QWidget* b = body();
    auto* columns = new QHBoxLayout(b);
    columns->setContentsMargins(16, 8, 16, 8);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(24);
    columns->addLayout(right, 1);

    // With a single choice the index can only be 0 for ETHERNET or -1 for none, which is what
    // networkTypeChanged() tests.
    networkTypeList = makeChoiceList(QStringLiteral("CbotipoInter"), {QStringLiteral("ETHERNET")}, b);
    addLabelled(left, QStringLiteral("Tipo de Rede:"), networkTypeList);
    lanModeList = makeChoiceList(QStringLiteral("CbotipoLan"), {QStringLiteral("DHCP"), QStringLiteral("IP FIXO")}, b);
    addLabelled(left, QStringLiteral("Interface:"), lanModeList);
    ipEdit = makeEdit(QStringLiteral("EdtlanIP"), b);
    addLabelled(left, QStringLiteral("IP:"), ipEdit);
    netmaskEdit = makeEdit(QStringLiteral("EdtlanMask"), b);
    addLabelled(left, QStringLiteral("Mascara de Rede:"), netmaskEdit);
    gatewayEdit = makeEdit(QStringLiteral("EdtlanGW"), b);
    addLabelled(left, QStringLiteral("Gateway:"), gatewayEdit);
    primaryDnsEdit = makeEdit(QStringLiteral("EdtlanDNS1"), b);
    addLabelled(left, QStringLiteral("DNS Primário:"), primaryDnsEdit);
    secondaryDnsEdit = makeEdit(QStringLiteral("EdtlanDNS2"), b);
    addLabelled(left, QStringLiteral("DNS Secundário:"), secondaryDnsEdit);
    left->addStretch(1);

    proxyModeList = makeChoiceList(QStringLiteral("cboProxy"),
                              {QStringLiteral("NENHUM"), QStringLiteral("COM CONFIGURAÇÃO"),
                               QStringLiteral("TRANSPARENTE")},
                              b);
    addLabelled(right, QStringLiteral("Proxy:"), proxyModeList);
    proxyIpEdit = makeEdit(QStringLiteral("Edtproxy_ip"), b);
    addLabelled(right, QStringLiteral("IP do Proxy:"), proxyIpEdit);
    proxyPortEdit = makeEdit(QStringLiteral("Edtproxy_porta"), b);
    addLabelled(right, QStringLiteral("Porta do Proxy:"), proxyPortEdit);
    proxyUserEdit = makeEdit(QStringLiteral("Edtproxy_user"), b);
    addLabelled(right, QStringLiteral("Usuário do Proxy:"), proxyUserEdit);
    proxyPasswordEdit = makeEdit(QStringLiteral("Edtproxy_senha"), b);
    addLabelled(right, QStringLiteral("Senha do Proxy:"), proxyPasswordEdit);
    activationCodeEdit = makePasswordEdit(QStringLiteral("LblEdtCodRede"), 0, b);
    addLabelled(right, QStringLiteral("Digite o Código de Ativação do SAT:"), activationCodeEdit);
    sendButton = makeButton(QStringLiteral("BitBtn4"), QStringLiteral("Enviar ao SAT"), b);
    sendButton->setDefault(true);
    right->addWidget(sendButton, 0, Qt::AlignLeft);
    right->addStretch(1);

    // These controls are in no layout and stay hidden, yet they must exist: textFields(), the list
    // handlers and storePage() use them. Their stored texts are loaded into them and pass through
    // storePage() again at a send.
    ssidEdit = makeEdit(QStringLiteral("EdtSSID"), b);
    securityList = makeChoiceList(QStringLiteral("Cboseg"),
                            {QStringLiteral("NONE"), QStringLiteral("WEP"), QStringLiteral("WPA PERSONAL"),
                             QStringLiteral("WPA ENTERPRISE")}, b);
    securityLabel = makeBuddyLabel(QStringLiteral("Segurança:"), securityList, b);
    securityLabel->setObjectName(QStringLiteral("lblSeg"));
    wifiPasswordEdit = makeEdit(QStringLiteral("Edtcod"), b);
    accessUserEdit = makeEdit(QStringLiteral("Edtusuario"), b);
    accessPasswordEdit = makeEdit(QStringLiteral("Edtsenha"), b);
    for (QWidget* hidden : std::initializer_list<QWidget*>{ssidEdit, securityLabel, securityList, wifiPasswordEdit, accessUserEdit, accessPasswordEdit,
                            makeBuddyLabel(QStringLiteral("SSID:"), ssidEdit, b),
                            makeBuddyLabel(QStringLiteral("Senha WiFi:"), wifiPasswordEdit, b),
                            makeBuddyLabel(QStringLiteral("Usuário de acesso:"), accessUserEdit, b),
                            makeBuddyLabel(QStringLiteral("Senha de acesso:"), accessPasswordEdit, b)})
        hidden->hide();

    // Connected last, when every widget pointer is set and the lists are filled. Filling a combo
    // box can change its index, and a handler run at that point would use edits not yet created.
    connect(networkTypeList, &QComboBox::currentIndexChanged, this, [this] { networkTypeChanged(); });
    connect(securityList, &QComboBox::currentIndexChanged, this, [this] { securityChanged(); });
    connect(lanModeList, &QComboBox::currentIndexChanged, this, [this] { lanModeChanged(); });
    connect(proxyModeList, &QComboBox::currentIndexChanged, this, [this] { proxyModeChanged(); });
    onClick(sendButton, [this] { sendToDevice(); });
}

// These three edits come from makeEdit, not makePasswordEdit as the activation code does, so their
// mask is put on here.
void NetworkPage::prepare()
{
    setPasswordMask(accessPasswordEdit);
    setPasswordMask(wifiPasswordEdit);
    setPasswordMask(proxyPasswordEdit);
}

// The one table pairing stored fields with their edits. showStoredSettings() and storePage() both
// walk it, so a pair added here is loaded and saved alike. The activation code is left out and so
// never reaches the store by this way.
QList<std::pair<ParameterField, QLineEdit*>> NetworkPage::textFields() const
{
    return {{ParameterField::SSID, ssidEdit},
            {ParameterField::codigo, wifiPasswordEdit},
            {ParameterField::lanIP, ipEdit},
            {ParameterField::lanMask, netmaskEdit},
            {ParameterField::lanGW, gatewayEdit},
            {ParameterField::lanDNS1, primaryDnsEdit},
            {ParameterField::lanDNS2, secondaryDnsEdit},
            {ParameterField::usuario, accessUserEdit},
            {ParameterField::senha, accessPasswordEdit},
            {ParameterField::proxy_ip, proxyIpEdit},
            {ParameterField::proxy_porta, proxyPortEdit},
            {ParameterField::proxy_user, proxyUserEdit},
            {ParameterField::proxy_senha, proxyPasswordEdit}};
}

void NetworkPage::pageShown()
{
    // Each time the page comes into view, not at every press of its side-bar button: edits not
    // yet sent survive a second press while the page shows.
    runHandler(ctx.ui, ctx.appTitle, [this] { showStoredSettings(); });
}

void NetworkPage::showStoredSettings()
{
    ctx.store.open();
    const auto stored = [this](ParameterField field) { return ctx.store.stringValue(field); };
    // A value outside a list's set shows as no choice, so the page never claims a mode that
    // is not the stored one; a send then keeps the stored value.
    networkTypeList->setCurrentIndex(int(kInterfaceTypeValues.indexOf(stored(ParameterField::tipoInter))));
    // indexOf gives -1 for a value it does not find, and a combo box shows -1 as no choice.
    securityList->setCurrentIndex(int(kWifiSecurityValues.indexOf(stored(ParameterField::seg))));
    lanModeList->setCurrentIndex(int(kLanTypeValues.indexOf(stored(ParameterField::tipoLan))));
    const std::optional<int> proxy = ctx.store.optionalIntValue(ParameterField::proxy);
    // The proxy mode has no value list: the stored number is itself the list position. A stored 1
    // selects "COM CONFIGURAÇÃO", while -1, a number from kProxyModes up or a missing number
    // selects nothing.
    proxyModeList->setCurrentIndex(proxy && *proxy >= 0 && *proxy < kProxyModes ? *proxy : -1);
    for (const auto& [field, edit] : textFields())
        edit->setText(stored(field));

    // Called directly because a combo box signals only when its index changes; reloading the same
    // choice would otherwise leave the fields' enabled state untouched. The order counts: the
    // first two both set wifiPasswordEdit, and the later one decides.
    networkTypeChanged();
    securityChanged();
    lanModeChanged();
    proxyModeChanged();
}

// True only when nothing is chosen: ETHERNET is index 0 and disables the four WiFi controls, and
// -1 enables them.
void NetworkPage::networkTypeChanged()
{
    const bool wifi = networkTypeList->currentIndex() < 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ssidEdit, securityList, wifiPasswordEdit, securityLabel})
        setFieldEnabled(w, wifi);
}

// Index 0 is "NONE", which needs no password. With no choice the edit keeps the state
// networkTypeChanged() gave it.
void NetworkPage::securityChanged()
{
    if (securityList->currentIndex() >= 0)
        setFieldEnabled(wifiPasswordEdit, securityList->currentIndex() != 0);
}

// DHCP is index 0 and disables the five address fields; IP FIXO is index 1 and enables them. With
// no choice the method leaves them as they are, since the stored mode is not one it knows.
void NetworkPage::lanModeChanged()
{
    if (lanModeList->currentIndex() < 0)
        return;
    const bool fixed = lanModeList->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{ipEdit, netmaskEdit, gatewayEdit, primaryDnsEdit, secondaryDnsEdit})
        setFieldEnabled(w, fixed);
    // Neither choice in this list uses an access user or password, so both edits are disabled in
    // either mode.
    setFieldEnabled(accessUserEdit, false);
    setFieldEnabled(accessPasswordEdit, false);
}

// Only index 1, "COM CONFIGURAÇÃO", takes proxy details; "NENHUM" and "TRANSPARENTE" disable the
// four edits. No choice changes nothing.
void NetworkPage::proxyModeChanged()
{
    if (proxyModeList->currentIndex() < 0)
        return;
    const bool withSettings = proxyModeList->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{proxyIpEdit, proxyPortEdit, proxyUserEdit, proxyPasswordEdit})
        setFieldEnabled(w, withSettings);
}

// Finds the label by its buddy, so a field whose label was made without one would keep an enabled
// label. A label may also be passed itself, as networkTypeChanged() does with securityLabel; then
// just that widget changes.
void NetworkPage::setFieldEnabled(QWidget* field, bool enabled)
{
    field->setEnabled(enabled);
    // A labelled edit greys its label with it.
    for (QLabel* label : body()->findChildren<QLabel*>())
        if (label->buddy() == field)
            label->setEnabled(enabled);
}

// Collects the page into one NetworkChoice. A list without a choice leaves its member unset, while
// the texts are taken from every edit in textFields(), disabled and hidden ones included.
// Addresses typed for a fixed IP are therefore still handed over after a switch to DHCP.
void NetworkPage::storePage()
{
    NetworkChoice choice;
    // at() needs a valid position, so -1 is turned into an empty optional first, and each value
    // list must be at least as long as its visible list.
    const auto chosen = [](QComboBox* list, const QStringList& values) {
        return list->currentIndex() >= 0 ? std::optional<QString>(values.at(list->currentIndex())) : std::nullopt;
    };
    choice.tipoInter = chosen(networkTypeList, kInterfaceTypeValues);
    choice.seg = chosen(securityList, kWifiSecurityValues);
    choice.tipoLan = chosen(lanModeList, kLanTypeValues);
    if (proxyModeList->currentIndex() >= 0)
        choice.proxy = proxyModeList->currentIndex();
    for (const auto& [field, edit] : textFields())
        choice.texts.append({field, edit->text()});
    storeNetwork(ctx.store, choice);
}

// Without a valid code it returns before anything is stored or sent. Storing must come before the
// document is built, or the device would get the settings from before the edits.
void NetworkPage::sendToDevice()
{
    const std::optional<QString> validCode = ctx.codeFrom(activationCodeEdit);
    if (!validCode)
        return;
    // Kept before the device is asked, whatever it answers.
    storePage();
    // The document is UTF-8 and goes to the library as those bytes.
    const QByteArray document = confRedeDocument(ctx.store);
    // The lambda below takes this array and the document by reference and passes on bare pointers
    // into them, so both must outlive the call.
    const QByteArray code = ansi(*validCode);
    CallOptions options;
    options.statusAfterRelease = true;
    ctx.calls.run<SatFunction::ConfigurarInterfaceDeRede>(
            [&](auto fn, int session) {
            return fn(session, const_cast<char*>(code.constData()),
                                                 const_cast<char*>(document.constData()));
        },
        [&](const AnswerFields& fields) { ctx.message(networkMessage(fields)); },
        options);
    // Emptied after a call, whatever the device answered, so each further send needs the code
    // typed again.
    activationCodeEdit->clear();
}
