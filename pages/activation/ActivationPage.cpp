/*
 * Builds the activation form and carries an activation through to the device. prepare() fills the
 * UF list once, open() reloads the fields from the parameter store on each opening, and activate()
 * checks the input, stores it, asks for confirmation and calls AtivarSAT. The row number in the UF
 * list ties these steps together: it is what gets stored, what open() selects again and what the
 * UF number sent to the device is derived from. So prepare() has to run before open(), or a stored
 * position finds no row to select.
 */
#include "pages/activation/ActivationPage.h"

#include "widgets/Controls.h"
#include "widgets/CallSequence.h"
#include "device/Cnpj.h"
#include "device/DeviceRules.h"
#include "store/StoredSettings.h"
#include "platform/ModalInteraction.h"
#include "satlib/SatLibrary.h"
#include "device/Text.h"
#include "store/ParameterStore.h"
#include "store/UfTable.h"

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
    activationCodeEdit = makePasswordEdit(QStringLiteral("EdtCodAtiv2"), 32, body());
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), activationCodeEdit);
    activationCodeConfirmEdit = makePasswordEdit(QStringLiteral("EdtCodAtiv2Conf"), 32, body());
    addLabelled(column, QStringLiteral("Digite novamente o Código de Ativação do SAT:"), activationCodeConfirmEdit);
    // The last argument hands back the button group, so certificateTypeButtons can be used only
    // after this call.
    certificateTypeGroup = makeRadioGroup(QStringLiteral("rgTipoCert"), QStringLiteral("Tipo de Certificado:"),
                                {QStringLiteral("AC-SAT - SEFAZ"), QStringLiteral("ICP-BRASIL"),
                                 QStringLiteral("RENOVAÇÃO ICP-BRASIL")},
                                true, body(), &certificateTypeButtons);
    certificateTypeButtons->button(0)->setChecked(true);
    // The group is disabled with its first option checked, so the user sees the certificate type
    // but cannot change it. activate() sends the matching fixed sub-command and does not read the
    // group.
    certificateTypeGroup->setEnabled(false);
    column->addWidget(certificateTypeGroup);
    taxpayerCnpjEdit = makeCnpjEdit(QStringLiteral("EdtCNPJContrib"), body());
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), taxpayerCnpjEdit);
    ufList = makeChoiceList(QStringLiteral("cbo"), {}, body());
    addLabelled(column, QStringLiteral("UF:"), ufList);
    activateButton = makeButton(QStringLiteral("BtnAtivar"), QStringLiteral("&Ativar"), body());
    activateButton->setDefault(true);
    column->addWidget(activateButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    onClick(activateButton, [this] { activate(); });
    for (QWidget* w : {static_cast<QWidget*>(activationCodeEdit), static_cast<QWidget*>(activationCodeConfirmEdit),
                       static_cast<QWidget*>(taxpayerCnpjEdit), static_cast<QWidget*>(ufList)})
        w->setMaximumWidth(260);
}

void ActivationPage::prepare()
{
    // Rows are appended in table order, so row n stands for kUfTable[n]. Nothing is cleared first,
    // so a second call would list every unit twice.
    for (const UF& uf : kUfTable)
        ufList->addItem(QString::fromLatin1(uf.letters));
    // QComboBox selects the first item added to an empty list by itself. Going back to -1 leaves
    // the choice to the user, and activate() refuses an empty one.
    ufList->setCurrentIndex(-1);
}

void ActivationPage::pageShown()
{
    activationCodeEdit->setFocus();
}

void ActivationPage::open()
{
    ctx.store.open();
    activationCodeEdit->clear();
    activationCodeConfirmEdit->clear();
    certificateTypeButtons->button(0)->setChecked(true);
    taxpayerCnpjEdit->setValue(ctx.store.stringValue(ParameterField::CNPJContribuinte));
    // A position outside the table (the default "35", or no number at all) chooses no UF.
    const std::optional<int> uf = ctx.store.optionalIntValue(ParameterField::uf);
    // The optional is tested before it is read, and the range after that. With 27 units, a stored
    // 26 selects the last row, while 27 or -3 gives -1.
    ufList->setCurrentIndex(uf && *uf >= 0 && *uf < int(kUfTable.size()) ? *uf : -1);
}

void ActivationPage::activate()
{
    certificateTypeButtons->button(0)->setChecked(true);
    // The value returned here, not the field's raw text, is what later goes to the device.
    const std::optional<QString> validCode = ctx.codeFrom(activationCodeEdit);
    if (!validCode)
        return;
    if (!ctx.codeFrom(activationCodeConfirmEdit))
        return;
    // Compared only once each field has passed on its own. A refusal empties both fields, so the
    // user types both again.
    if (activationCodeRefusal(activationCodeEdit->text(), activationCodeConfirmEdit->text())) {
        ctx.message(kCodeConfirmationMessage);
        activationCodeEdit->clear();
        activationCodeConfirmEdit->clear();
        activationCodeEdit->setFocus();
        return;
    }
    const QString cnpj = trimBlanks(taxpayerCnpjEdit->value());
    if (!isValidCnpj(cnpj)) {
        ctx.message(kInvalidCnpjMessage);
        taxpayerCnpjEdit->setFocus();
        return;
    }
    // With no row selected, currentText() is empty and the method ends here. That keeps -1 from
    // being stored as the UF position below.
    if (trimBlanks(ufList->currentText()).isEmpty()) {
        ctx.message(kInvalidUfMessage);
        ufList->setFocus();
        return;
    }

    // Kept before the device is asked, whatever it answers.
    storeActivation(ctx.store, cnpj, ufList->currentIndex());

    // Declining clears the two codes only; the CNPJ and UF stored just above remain.
    if (!ctx.ui.confirm(ctx.appTitle,
                        QStringLiteral("Por favor aguarde.\n\rEsta função pode demorar alguns minutos.\n\n\rClique OK "
                                       "para continuar."),
                        ModalInteraction::Icon::Question)) {
        activationCodeEdit->clear();
        activationCodeConfirmEdit->clear();
        activationCodeEdit->setFocus();
        return;
    }

    // Read back from the store, so this has to follow storeActivation(). ufCode() turns the stored
    // position into the number the device is given.
    const int ufNumber = ufCode(ctx.store.intValue(ParameterField::uf));
    // The call gets raw pointers into these arrays, so they must be named locals that live until
    // run() returns. The const_casts below only satisfy the library's char* parameters.
    const QByteArray code = ansi(*validCode);
    const QByteArray cnpjText = ansi(cnpj);
    ctx.calls.run<SatFunction::AtivarSAT>(
            [&](auto fn, int session) {
            return fn(session, kAcSatSubCommand, const_cast<char*>(code.constData()),
                                 const_cast<char*>(cnpjText.constData()), ufNumber);
        },
        [&](const AnswerFields& fields) { ctx.message(activationMessage(fields)); });
}
