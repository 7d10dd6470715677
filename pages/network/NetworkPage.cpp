#include "NetworkPage.h"

#include "CallSequence.h"
#include "ParameterStore.h"
#include "SatLibrary.h"
#include "Text.h"
#include "Controls.h"
#include "ConfRedeDocument.h"
#include "DeviceRules.h"
#include "StoredSettings.h"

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

    CbotipoInter = makeChoiceList(QStringLiteral("CbotipoInter"), {QStringLiteral("ETHERNET")}, b);
    addLabelled(left, QStringLiteral("Tipo de Rede:"), CbotipoInter);
    CbotipoLan = makeChoiceList(QStringLiteral("CbotipoLan"), {QStringLiteral("DHCP"), QStringLiteral("IP FIXO")}, b);
    addLabelled(left, QStringLiteral("Interface:"), CbotipoLan);
    EdtlanIP = makeEdit(QStringLiteral("EdtlanIP"), b);
    addLabelled(left, QStringLiteral("IP:"), EdtlanIP);
    EdtlanMask = makeEdit(QStringLiteral("EdtlanMask"), b);
    addLabelled(left, QStringLiteral("Mascara de Rede:"), EdtlanMask);
    EdtlanGW = makeEdit(QStringLiteral("EdtlanGW"), b);
    addLabelled(left, QStringLiteral("Gateway:"), EdtlanGW);
    EdtlanDNS1 = makeEdit(QStringLiteral("EdtlanDNS1"), b);
    addLabelled(left, QStringLiteral("DNS Primário:"), EdtlanDNS1);
    EdtlanDNS2 = makeEdit(QStringLiteral("EdtlanDNS2"), b);
    addLabelled(left, QStringLiteral("DNS Secundário:"), EdtlanDNS2);
    left->addStretch(1);

    cboProxy = makeChoiceList(QStringLiteral("cboProxy"),
                              {QStringLiteral("NENHUM"), QStringLiteral("COM CONFIGURAÇÃO"),
                               QStringLiteral("TRANSPARENTE")},
                              b);
    addLabelled(right, QStringLiteral("Proxy:"), cboProxy);
    Edtproxy_ip = makeEdit(QStringLiteral("Edtproxy_ip"), b);
    addLabelled(right, QStringLiteral("IP do Proxy:"), Edtproxy_ip);
    Edtproxy_porta = makeEdit(QStringLiteral("Edtproxy_porta"), b);
    addLabelled(right, QStringLiteral("Porta do Proxy:"), Edtproxy_porta);
    Edtproxy_user = makeEdit(QStringLiteral("Edtproxy_user"), b);
    addLabelled(right, QStringLiteral("Usuário do Proxy:"), Edtproxy_user);
    Edtproxy_senha = makeEdit(QStringLiteral("Edtproxy_senha"), b);
    addLabelled(right, QStringLiteral("Senha do Proxy:"), Edtproxy_senha);
    LblEdtCodRede = makePasswordEdit(QStringLiteral("LblEdtCodRede"), 0, b);
    addLabelled(right, QStringLiteral("Digite o Código de Ativação do SAT:"), LblEdtCodRede);
    BitBtn4 = makeButton(QStringLiteral("BitBtn4"), QStringLiteral("Enviar ao SAT"), b);
    BitBtn4->setDefault(true);
    right->addWidget(BitBtn4, 0, Qt::AlignLeft);
    right->addStretch(1);

    EdtSSID = makeEdit(QStringLiteral("EdtSSID"), b);
    Cboseg = makeChoiceList(QStringLiteral("Cboseg"),
                            {QStringLiteral("NONE"), QStringLiteral("WEP"), QStringLiteral("WPA PERSONAL"),
                             QStringLiteral("WPA ENTERPRISE")}, b);
    lblSeg = makeBuddyLabel(QStringLiteral("Segurança:"), Cboseg, b);
    lblSeg->setObjectName(QStringLiteral("lblSeg"));
    Edtcod = makeEdit(QStringLiteral("Edtcod"), b);
    Edtusuario = makeEdit(QStringLiteral("Edtusuario"), b);
    Edtsenha = makeEdit(QStringLiteral("Edtsenha"), b);
    for (QWidget* hidden : std::initializer_list<QWidget*>{EdtSSID, lblSeg, Cboseg, Edtcod, Edtusuario, Edtsenha,
                            makeBuddyLabel(QStringLiteral("SSID:"), EdtSSID, b),
                            makeBuddyLabel(QStringLiteral("Senha WiFi:"), Edtcod, b),
                            makeBuddyLabel(QStringLiteral("Usuário de acesso:"), Edtusuario, b),
                            makeBuddyLabel(QStringLiteral("Senha de acesso:"), Edtsenha, b)})
        hidden->hide();

    connect(CbotipoInter, &QComboBox::currentIndexChanged, this, [this] { CbotipoInterChange(); });
    connect(Cboseg, &QComboBox::currentIndexChanged, this, [this] { CbosegChange(); });
    connect(CbotipoLan, &QComboBox::currentIndexChanged, this, [this] { CbotipoLanChange(); });
    connect(cboProxy, &QComboBox::currentIndexChanged, this, [this] { cboProxyChange(); });
    onClick(BitBtn4, [this] { BitConfRedeClick(); });
}

QList<std::pair<Campo, QLineEdit*>> NetworkPage::textFields() const
{
    return {{Campo::SSID, EdtSSID},
            {Campo::codigo, Edtcod},
            {Campo::lanIP, EdtlanIP},
            {Campo::lanMask, EdtlanMask},
            {Campo::lanGW, EdtlanGW},
            {Campo::lanDNS1, EdtlanDNS1},
            {Campo::lanDNS2, EdtlanDNS2},
            {Campo::usuario, Edtusuario},
            {Campo::senha, Edtsenha},
            {Campo::proxy_ip, Edtproxy_ip},
            {Campo::proxy_porta, Edtproxy_porta},
            {Campo::proxy_user, Edtproxy_user},
            {Campo::proxy_senha, Edtproxy_senha}};
}

void NetworkPage::pageShown()
{
    // Each time the page comes into view, not at every press of its side-bar button: edits not
    // yet sent survive a second press while the page shows.
    runHandler(ctx.ui, ctx.appTitle, [this] { TabConfRedeShow(); });
}

void NetworkPage::TabConfRedeShow()
{
    ctx.cds.Open();
    const auto stored = [this](Campo field) { return ctx.cds.FieldAsString(field); };
    // A value outside a list's set shows as no choice, so the page never claims a mode that
    // is not the stored one; a send then keeps the stored value.
    CbotipoInter->setCurrentIndex(int(kTipoInterValues.indexOf(stored(Campo::tipoInter))));
    Cboseg->setCurrentIndex(int(kSegValues.indexOf(stored(Campo::seg))));
    CbotipoLan->setCurrentIndex(int(kTipoLanValues.indexOf(stored(Campo::tipoLan))));
    const std::optional<int> proxy = ctx.cds.FieldAsOptionalInteger(Campo::proxy);
    cboProxy->setCurrentIndex(proxy && *proxy >= 0 && *proxy < kProxyModes ? *proxy : -1);
    for (const auto& [field, edit] : textFields())
        edit->setText(stored(field));

    CbotipoInterChange();
    CbosegChange();
    CbotipoLanChange();
    cboProxyChange();
}

void NetworkPage::CbotipoInterChange()
{
    const bool wifi = CbotipoInter->currentIndex() < 0;
    for (QWidget* w : std::initializer_list<QWidget*>{EdtSSID, Cboseg, Edtcod, lblSeg})
        setFieldEnabled(w, wifi);
}

void NetworkPage::CbosegChange()
{
    if (Cboseg->currentIndex() >= 0)
        setFieldEnabled(Edtcod, Cboseg->currentIndex() != 0);
}

void NetworkPage::CbotipoLanChange()
{
    if (CbotipoLan->currentIndex() < 0)
        return;
    const bool fixed = CbotipoLan->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{EdtlanIP, EdtlanMask, EdtlanGW, EdtlanDNS1, EdtlanDNS2})
        setFieldEnabled(w, fixed);
    setFieldEnabled(Edtusuario, false);
    setFieldEnabled(Edtsenha, false);
}

void NetworkPage::cboProxyChange()
{
    if (cboProxy->currentIndex() < 0)
        return;
    const bool withSettings = cboProxy->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{Edtproxy_ip, Edtproxy_porta, Edtproxy_user, Edtproxy_senha})
        setFieldEnabled(w, withSettings);
}

void NetworkPage::setFieldEnabled(QWidget* field, bool enabled)
{
    field->setEnabled(enabled);
    // A labelled edit greys its label with it.
    for (QLabel* label : body()->findChildren<QLabel*>())
        if (label->buddy() == field)
            label->setEnabled(enabled);
}

void NetworkPage::storePage()
{
    NetworkChoice choice;
    const auto chosen = [](QComboBox* list, const QStringList& values) {
        return list->currentIndex() >= 0 ? std::optional<QString>(values.at(list->currentIndex())) : std::nullopt;
    };
    choice.tipoInter = chosen(CbotipoInter, kTipoInterValues);
    choice.seg = chosen(Cboseg, kSegValues);
    choice.tipoLan = chosen(CbotipoLan, kTipoLanValues);
    if (cboProxy->currentIndex() >= 0)
        choice.proxy = cboProxy->currentIndex();
    for (const auto& [field, edit] : textFields())
        choice.texts.append({field, edit->text()});
    storeNetwork(ctx.cds, choice);
}

void NetworkPage::BitConfRedeClick()
{
    const std::optional<QString> codigo = ctx.codeFrom(LblEdtCodRede);
    if (!codigo)
        return;
    // Kept before the device is asked, whatever it answers.
    storePage();
    // The document is UTF-8 and goes to the library as those bytes.
    const QByteArray documento = geraxml(ctx.cds);
    const QByteArray code = ansi(*codigo);
    CallOptions options;
    options.statusAfterRelease = true;
    ctx.calls.run<SatFunction::ConfigurarInterfaceDeRede>(
            [&](auto fn, int sessao) {
            return fn(sessao, const_cast<char*>(code.constData()),
                                                 const_cast<char*>(documento.constData()));
        },
        [&](const AnswerFields& campos) { ctx.message(networkMessage(campos)); },
        options);
    LblEdtCodRede->clear();
}
