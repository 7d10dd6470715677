#include "ActivationPage.h"

#include "Controls.h"
#include "CallSequence.h"
#include "Cnpj.h"
#include "DeviceRules.h"
#include "StoredSettings.h"
#include "ModalInteraction.h"
#include "SatLibrary.h"
#include "Text.h"
#include "ParameterStore.h"
#include "TabelaUF.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ActivationPage::ActivationPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabAtivar"), QStringLiteral("ATIVAÇÃO DO SAT"),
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
    rgTipoCert = makeRadioGroup(QStringLiteral("rgTipoCert"), QStringLiteral("Tipo de Certificado:"),
                                {QStringLiteral("AC-SAT - SEFAZ"), QStringLiteral("ICP-BRASIL"),
                                 QStringLiteral("RENOVAÇÃO ICP-BRASIL")},
                                true, body(), &rgTipoCertItems);
    rgTipoCertItems->button(0)->setChecked(true);
    rgTipoCert->setEnabled(false);
    column->addWidget(rgTipoCert);
    EdtCNPJContrib = makeCnpjEdit(QStringLiteral("EdtCNPJContrib"), body());
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), EdtCNPJContrib);
    cbo = makeChoiceList(QStringLiteral("cbo"), {}, body());
    addLabelled(column, QStringLiteral("UF:"), cbo);
    BtnAtivar = makeButton(QStringLiteral("BtnAtivar"), QStringLiteral("&Ativar"), body());
    BtnAtivar->setDefault(true);
    column->addWidget(BtnAtivar, 0, Qt::AlignLeft);
    column->addStretch(1);
    onClick(BtnAtivar, [this] { BitAtivaSATClick(); });
    for (QWidget* w : {static_cast<QWidget*>(EdtCodAtiv2), static_cast<QWidget*>(EdtCodAtiv2Conf),
                       static_cast<QWidget*>(EdtCNPJContrib), static_cast<QWidget*>(cbo)})
        w->setMaximumWidth(260);
}

void ActivationPage::pageShown()
{
    EdtCodAtiv2->setFocus();
}

void ActivationPage::open()
{
    ctx.cds.Open();
    EdtCodAtiv2->clear();
    EdtCodAtiv2Conf->clear();
    rgTipoCertItems->button(0)->setChecked(true);
    EdtCNPJContrib->setValue(ctx.cds.FieldAsString(Campo::CNPJContribuinte));
    // A position outside the table (the default "35", or no number at all) chooses no UF.
    const std::optional<int> uf = ctx.cds.FieldAsOptionalInteger(Campo::uf);
    cbo->setCurrentIndex(uf && *uf >= 0 && *uf < int(tabelaUF.size()) ? *uf : -1);
}

void ActivationPage::BitAtivaSATClick()
{
    rgTipoCertItems->button(0)->setChecked(true);
    const std::optional<QString> codigo = ctx.codeFrom(EdtCodAtiv2);
    if (!codigo)
        return;
    if (!ctx.codeFrom(EdtCodAtiv2Conf))
        return;
    if (activationCodeRefusal(EdtCodAtiv2->text(), EdtCodAtiv2Conf->text())) {
        ctx.message(kConfirmacaoCodigo);
        EdtCodAtiv2->clear();
        EdtCodAtiv2Conf->clear();
        EdtCodAtiv2->setFocus();
        return;
    }
    const QString cnpj = trimBlanks(EdtCNPJContrib->value());
    if (!isCNPJ(cnpj)) {
        ctx.message(kCnpjInvalido);
        EdtCNPJContrib->setFocus();
        return;
    }
    if (trimBlanks(cbo->currentText()).isEmpty()) {
        ctx.message(kUfInvalida);
        cbo->setFocus();
        return;
    }

    // Kept before the device is asked, whatever it answers.
    storeActivation(ctx.cds, cnpj, cbo->currentIndex());

    if (!ctx.ui.confirm(ctx.appTitle,
                        QStringLiteral("Por favor aguarde.\n\rEsta função pode demorar alguns minutos.\n\n\rClique OK "
                                       "para continuar."),
                        ModalInteraction::Icon::Question)) {
        EdtCodAtiv2->clear();
        EdtCodAtiv2Conf->clear();
        EdtCodAtiv2->setFocus();
        return;
    }

    const int cUF = ufCode(ctx.cds.FieldAsInteger(Campo::uf));
    const QByteArray code = ansi(*codigo);
    const QByteArray cnpjText = ansi(cnpj);
    ctx.calls.run<SatFunction::AtivarSAT>(
            [&](auto fn, int sessao) {
            return fn(sessao, kAtivacaoAcSat, const_cast<char*>(code.constData()),
                                 const_cast<char*>(cnpjText.constData()), cUF);
        },
        [&](const AnswerFields& campos) { ctx.message(activationMessage(campos)); });
}
