/*
 * Lays out the association form: the activation code, two CNPJs, the signature with its choice of
 * text or file, and the button. The constructor puts the form in its text state and connects no
 * signals, so switching to the file state is left to code that uses the public members.
 */
#include "TabAssocAss.h"

#include "Widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TabAssocAss::TabAssocAss(QWidget* parent)
    : PageFrame(QStringLiteral("TabAssocAss"), QStringLiteral("ASSOCIAR APLIC. COMERCIAL"),
                {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                 QStringLiteral("ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. "), QString()},
                parent)
{
    header()->setObjectName(QStringLiteral("Panel5"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(16, 8, 16, 8);
    EdtCodAtiv3 = makePasswordEdit(QStringLiteral("EdtCodAtiv3"), 0, body());
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), EdtCodAtiv3);
    EdtCNPJContrib2 = makeCnpjEdit(QStringLiteral("EdtCNPJContrib2"), body());
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), EdtCNPJContrib2);
    EdtCNPJSw = makeCnpjEdit(QStringLiteral("EdtCNPJSw"), body());
    addLabelled(column, QStringLiteral("CNPJ Software House:"), EdtCNPJSw);
    column->addWidget(new QLabel(QStringLiteral("Assinatura do Aplicativo Comercial:"), body()));
    // Button ids follow the order of the captions: 0 is "Texto" and 1 is "Arquivo".
    rgAssinatura = makeRadioGroup(QStringLiteral("rgAssinatura"), QStringLiteral("Forma de envio:"),
                                  {QStringLiteral("Texto"), QStringLiteral("Arquivo")}, true, body(),
                                  &rgAssinaturaItems);
    rgAssinaturaItems->button(0)->setChecked(true);
    column->addWidget(rgAssinatura);
    EdtAssinatura = makeEdit(QStringLiteral("EdtAssinatura"), body());
    Button3 = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), body());
    Button3->setFixedWidth(28);
    // Hidden to match the "Texto" choice checked above; the label below starts as "Texto:" for the
    // same reason. The three belong together and have to change together.
    Button3->hide();
    // Takes the edit field as its buddy, so the field must exist first.
    lblAssinatura = makeBuddyLabel(QStringLiteral("Texto:"), EdtAssinatura, body());
    column->addWidget(lblAssinatura);
    auto* row = new QHBoxLayout;
    // The stretch of 1 gives the field all spare width, and the whole row while the button is
    // hidden.
    row->addWidget(EdtAssinatura, 1);
    row->addWidget(Button3);
    column->addLayout(row);
    BitAssociar = makeButton(QStringLiteral("BitAssociar"), QStringLiteral("A&ssociar"), body());
    BitAssociar->setDefault(true);
    column->addWidget(BitAssociar, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void TabAssocAss::pageShown()
{
    EdtCodAtiv3->setFocus();
}
