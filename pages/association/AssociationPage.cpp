#include "AssociationPage.h"

#include "Controls.h"
#include "CallSequence.h"
#include "Cnpj.h"
#include "DeviceRules.h"
#include "StoredSettings.h"
#include "SignatureFile.h"
#include "ModalInteraction.h"
#include "SatLibrary.h"
#include "Text.h"
#include "ParameterStore.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AssociationPage::AssociationPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabAssocAss"), QStringLiteral("ASSOCIAR APLIC. COMERCIAL"),
                afterActivationNotice(),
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
    rgAssinatura = makeRadioGroup(QStringLiteral("rgAssinatura"), QStringLiteral("Forma de envio:"),
                                  {QStringLiteral("Texto"), QStringLiteral("Arquivo")}, true, body(),
                                  &rgAssinaturaItems);
    rgAssinaturaItems->button(0)->setChecked(true);
    column->addWidget(rgAssinatura);
    EdtAssinatura = makeEdit(QStringLiteral("EdtAssinatura"), body());
    Button3 = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), body());
    Button3->setFixedWidth(28);
    Button3->hide();
    lblAssinatura = makeBuddyLabel(QStringLiteral("Texto:"), EdtAssinatura, body());
    column->addWidget(lblAssinatura);
    auto* row = new QHBoxLayout;
    row->addWidget(EdtAssinatura, 1);
    row->addWidget(Button3);
    column->addLayout(row);
    BitAssociar = makeButton(QStringLiteral("BitAssociar"), QStringLiteral("A&ssociar"), body());
    BitAssociar->setDefault(true);
    column->addWidget(BitAssociar, 0, Qt::AlignLeft);
    column->addStretch(1);

    onChoiceChanged(rgAssinaturaItems, this, [this] { rgAssinaturaClick(); });
    onClick(Button3, [this] { Button3Click(); });
    onClick(BitAssociar, [this] { BitAssociarClick(); });
}

void AssociationPage::pageShown()
{
    EdtCodAtiv3->setFocus();
}

void AssociationPage::open()
{
    ctx.cds.Open();
    EdtCodAtiv3->clear();
    EdtCNPJContrib2->setValue(ctx.cds.FieldAsString(Campo::CNPJContribuinte));
    EdtCNPJContrib2->setReadOnly(false);
    EdtCNPJSw->setValue(ctx.cds.FieldAsString(Campo::CNPJSH));
    EdtAssinatura->setText(ctx.cds.FieldAsString(Campo::Assinatura));
}

void AssociationPage::rgAssinaturaClick()
{
    EdtAssinatura->clear();
    const bool arquivo = rgAssinaturaItems->checkedId() == 1;
    setLabelText(lblAssinatura, arquivo ? QStringLiteral("Arquivo") : QStringLiteral("Texto"));
    Button3->setVisible(arquivo);
}

void AssociationPage::Button3Click()
{
    const QString file = ctx.ui.openFileName(this, QStringLiteral("Selecione o Certificado"));
    if (!file.isEmpty())
        EdtAssinatura->setText(file);
}

void AssociationPage::BitAssociarClick()
{
    const QString cnpjContribuinte = trimBlanks(EdtCNPJContrib2->value());
    if (!isCNPJ(cnpjContribuinte)) {
        ctx.message(kCnpjContribuinteInvalido);
        EdtCNPJContrib2->setFocus();
        return;
    }
    const QString cnpjSH = trimBlanks(EdtCNPJSw->value());
    if (!isCNPJ(cnpjSH)) {
        ctx.message(kCnpjSoftwareHouseInvalido);
        EdtCNPJSw->setFocus();
        return;
    }
    QString assinatura;
    if (rgAssinaturaItems->checkedId() == 1) {
        const std::optional<QString> read = LeAssinatura(EdtAssinatura->text(), ctx.ui, ctx.appTitle);
        if (!read) {
            EdtAssinatura->setFocus();
            return;
        }
        assinatura = *read;
        ctx.message(assinatura);
    } else {
        assinatura = trimBlanks(EdtAssinatura->text());
    }
    const std::optional<QString> codigo = ctx.codeFrom(EdtCodAtiv3);
    if (!codigo)
        return;
    // In "Arquivo" mode this is the file name, not what the file held.
    if (trimBlanks(EdtAssinatura->text()).isEmpty()) {
        ctx.message(kAssinaturaVazia);
        EdtAssinatura->setFocus();
        return;
    }

    // Kept before the device is asked, whatever it answers.
    storeAssociation(ctx.cds, cnpjSH, assinatura);

    const QByteArray code = ansi(*codigo);
    const QByteArray cnpjValue = ansi(associationCnpjValue(cnpjSH, cnpjContribuinte));
    const QByteArray signature = ansi(assinatura);
    ctx.calls.run<SatFunction::AssociarAssinatura>(
            [&](auto fn, int sessao) {
            return fn(sessao, const_cast<char*>(code.constData()),
                                          const_cast<char*>(cnpjValue.constData()),
                                          const_cast<char*>(signature.constData()));
        },
        [&](const AnswerFields& campos) { ctx.message(associationMessage(campos)); });
}
