/*
 * Lays out the activation form: two code fields, a locked certificate type, the taxpayer's CNPJ,
 * the UF list and the button. The constructor builds everything in top-to-bottom order and
 * connects no signals, and the UF list starts empty. Code that uses the page reaches the widgets
 * through its public members.
 */
#include "TabAtivar.h"

#include "Widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TabAtivar::TabAtivar(QWidget* parent)
    : PageFrame(QStringLiteral("TabAtivar"), QStringLiteral("ATIVAÇÃO DO SAT"),
                {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                 QStringLiteral("ESTA FUNÇÃO DEVE SER USADA APENAS ENQUANTO O SAT NÃO ESTIVER ATIVADO."), QString()},
                parent)
{
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(16, 8, 16, 8);
    EdtCodAtiv2 = makePasswordEdit(QStringLiteral("EdtCodAtiv2"), 32, body());
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), EdtCodAtiv2);
    EdtCodAtiv2Conf = makePasswordEdit(QStringLiteral("EdtCodAtiv2Conf"), 32, body());
    addLabelled(column, QStringLiteral("Digite novamente o Código de Ativação do SAT:"), EdtCodAtiv2Conf);
    // Returns the group box and fills rgTipoCertItems through the last argument, so the button
    // group must not be touched before this line.
    rgTipoCert = makeRadioGroup(QStringLiteral("rgTipoCert"), QStringLiteral("Tipo de Certificado:"),
                                {QStringLiteral("AC-SAT - SEFAZ"), QStringLiteral("ICP-BRASIL"),
                                 QStringLiteral("RENOVAÇÃO ICP-BRASIL")},
                                true, body(), &rgTipoCertItems);
    rgTipoCertItems->button(0)->setChecked(true);
    // Disabled after the first option is checked, so that option stays selected and visible.
    rgTipoCert->setEnabled(false);
    column->addWidget(rgTipoCert);
    EdtCNPJContrib = makeCnpjEdit(QStringLiteral("EdtCNPJContrib"), body());
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), EdtCNPJContrib);
    cbo = new QComboBox(body());
    cbo->setObjectName(QStringLiteral("cbo"));
    addLabelled(column, QStringLiteral("UF:"), cbo);
    BtnAtivar = makeButton(QStringLiteral("BtnAtivar"), QStringLiteral("&Ativar"), body());
    BtnAtivar->setDefault(true);
    column->addWidget(BtnAtivar, 0, Qt::AlignLeft);
    column->addStretch(1);
    // The casts give the list a single element type; with mixed pointer types the loop's braced
    // list would not compile.
    for (QWidget* w : {static_cast<QWidget*>(EdtCodAtiv2), static_cast<QWidget*>(EdtCodAtiv2Conf),
                       static_cast<QWidget*>(EdtCNPJContrib), static_cast<QWidget*>(cbo)})
        w->setMaximumWidth(260);
}

void TabAtivar::pageShown()
{
    EdtCodAtiv2->setFocus();
}
