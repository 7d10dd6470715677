/*
 * Builds a two-column settings form in the page's body: link type and IP addressing on the left,
 * proxy, activation code and send button on the right. The order of the calls in the constructor
 * sets the order of the rows from top to bottom. A last group of widgets gets the same parent but
 * no place in a layout, and is hidden before the constructor ends.
 */
#include "TabConfRede.h"

#include "Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns a list with nothing chosen, so currentIndex() is -1 until code or the user picks an
// item.
QComboBox* makeList(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    // Must follow addItems(): filling an empty QComboBox selects its first item, so the Interface
    // list would otherwise open on DHCP (index 0) as if it had been chosen.
    list->setCurrentIndex(-1);
    return list;
}

} // namespace

TabConfRede::TabConfRede(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabConfRede"), QStringLiteral("CONFIGURAÇÕES DE REDE"), {}, parent)
{
    QWidget* b = body();
    auto* columns = new QHBoxLayout(b);
    columns->setContentsMargins(16, 8, 16, 8);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Both columns have stretch 1, so they share equally the width left after the margins and the
    // 24-pixel gap.
    columns->addLayout(left, 1);
    columns->addSpacing(24);
    columns->addLayout(right, 1);

    CbotipoInter = makeList(QStringLiteral("CbotipoInter"), {QStringLiteral("ETHERNET")}, b);
    addLabelled(left, QStringLiteral("Tipo de Rede:"), CbotipoInter);
    // Indexes follow this order, DHCP 0 and IP FIXO 1; an item inserted ahead of them would shift
    // both.
    CbotipoLan = makeList(QStringLiteral("CbotipoLan"), {QStringLiteral("DHCP"), QStringLiteral("IP FIXO")}, b);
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
    // Takes up the spare height, so the rows stay together at the top.
    left->addStretch(1);

    cboProxy = makeList(QStringLiteral("cboProxy"),
                        {QStringLiteral("NENHUM"), QStringLiteral("COM CONFIGURAÇÃO"), QStringLiteral("TRANSPARENTE")}, b);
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
    // The alignment keeps the button at its own width instead of stretching it across the column.
    right->addWidget(BitBtn4, 0, Qt::AlignLeft);
    right->addStretch(1);

    EdtSSID = makeEdit(QStringLiteral("EdtSSID"), b);
    lblSeg = new QLabel(QStringLiteral("Segurança:"), b);
    lblSeg->setObjectName(QStringLiteral("lblSeg"));
    Cboseg = makeList(QStringLiteral("Cboseg"),
                      {QStringLiteral("NONE"), QStringLiteral("WEP"), QStringLiteral("WPA PERSONAL"),
                       QStringLiteral("WPA ENTERPRISE")}, b);
    lblSeg->setBuddy(Cboseg);
    Edtcod = makeEdit(QStringLiteral("Edtcod"), b);
    Edtusuario = makeEdit(QStringLiteral("Edtusuario"), b);
    Edtsenha = makeEdit(QStringLiteral("Edtsenha"), b);
    // Child widgets not hidden explicitly appear with their parent, and these, being in no layout,
    // would lie over the form's corner. The four labels made inside the list have no member
    // pointing to them, so they are hidden here too. The element type is spelled out because the
    // pointers are of different classes.
    for (QWidget* hidden : std::initializer_list<QWidget*>{EdtSSID, lblSeg, Cboseg, Edtcod, Edtusuario, Edtsenha,
                            makeBuddyLabel(QStringLiteral("SSID:"), EdtSSID, b),
                            makeBuddyLabel(QStringLiteral("Senha WiFi:"), Edtcod, b),
                            makeBuddyLabel(QStringLiteral("Usuário de acesso:"), Edtusuario, b),
                            makeBuddyLabel(QStringLiteral("Senha de acesso:"), Edtsenha, b)})
        hidden->hide();
}
