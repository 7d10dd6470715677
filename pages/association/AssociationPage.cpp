/*
 * Builds the association form and sends the commercial application's signature to the device.
 * open() fills the CNPJs and the signature from the parameter store, while the activation code
 * starts empty each time. associate() checks the two CNPJs, obtains the signature from the field
 * or from a file, checks the code, stores the software house's data and then calls
 * AssociarAssinatura. A check that fails returns before anything is stored or sent.
 */
#include "pages/association/AssociationPage.h"

#include "widgets/Controls.h"
#include "widgets/CallSequence.h"
#include "device/Cnpj.h"
#include "device/DeviceRules.h"
#include "store/StoredSettings.h"
#include "widgets/SignatureFile.h"
#include "widgets/SignatureInput.h"
#include "platform/ModalInteraction.h"
#include "satlib/SatLibrary.h"
#include "device/Text.h"
#include "store/ParameterStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AssociationPage::AssociationPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabAssocAss"), QStringLiteral("ASSOCIAR APLIC. COMERCIAL"),
                afterActivationNotice(),
                parent)
{
    // Header and notice get names of their own here; findChild() and style sheet selectors match
    // on these names.
    header()->setObjectName(QStringLiteral("Panel5"));
    notice()->setObjectName(QStringLiteral("Memo4"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(16, 8, 16, 8);
    activationCodeEdit = makePasswordEdit(QStringLiteral("EdtCodAtiv3"), 0, body());
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), activationCodeEdit);
    taxpayerCnpjEdit = makeCnpjEdit(QStringLiteral("EdtCNPJContrib2"), body());
    addLabelled(column, QStringLiteral("CNPJ do Contribuinte:"), taxpayerCnpjEdit);
    softwareHouseCnpjEdit = makeCnpjEdit(QStringLiteral("EdtCNPJSw"), body());
    addLabelled(column, QStringLiteral("CNPJ Software House:"), softwareHouseCnpjEdit);
    signature = new SignatureInput(ctx.ui, QStringLiteral("Selecione o Certificado"), 0, column, body());
    associateButton = makeButton(QStringLiteral("BitAssociar"), QStringLiteral("A&ssociar"), body());
    associateButton->setDefault(true);
    column->addWidget(associateButton, 0, Qt::AlignLeft);
    column->addStretch(1);

    onClick(associateButton, [this] { associate(); });
}

void AssociationPage::pageShown()
{
    activationCodeEdit->setFocus();
}

void AssociationPage::open()
{
    ctx.store.open();
    activationCodeEdit->clear();
    // Only a starting value: associate() uses whatever the field holds when the button is pressed,
    // and does not hand this CNPJ to storeAssociation().
    taxpayerCnpjEdit->setValue(ctx.store.stringValue(ParameterField::CNPJContribuinte));
    taxpayerCnpjEdit->setReadOnly(false);
    softwareHouseCnpjEdit->setValue(ctx.store.stringValue(ParameterField::CNPJSH));
    signature->edit->setText(ctx.store.stringValue(ParameterField::Assinatura));
}

void AssociationPage::associate()
{
    const QString taxpayerCnpj = trimBlanks(taxpayerCnpjEdit->value());
    if (!isValidCnpj(taxpayerCnpj)) {
        ctx.message(kInvalidTaxpayerCnpjMessage);
        taxpayerCnpjEdit->setFocus();
        return;
    }
    const QString softwareHouseCnpj = trimBlanks(softwareHouseCnpjEdit->value());
    if (!isValidCnpj(softwareHouseCnpj)) {
        ctx.message(kInvalidSoftwareHouseCnpjMessage);
        softwareHouseCnpjEdit->setFocus();
        return;
    }
    QString signatureText;
    if (signature->fromFile()) {
        // In file mode the field holds a path and loadSignature() returns the content. An empty
        // result ends the attempt with the focus on the path, before the code is even checked.
        const std::optional<QString> read = loadSignature(signature->edit->text(), ctx.ui, ctx.appTitle);
        if (!read) {
            signature->edit->setFocus();
            return;
        }
        signatureText = *read;
        // Shows the user what was read from the file before anything is stored or sent.
        ctx.message(signatureText);
    } else {
        signatureText = trimBlanks(signature->edit->text());
    }
    // Comes after the signature step, so in file mode the file has already been read and shown
    // when a bad code stops the method.
    const std::optional<QString> validCode = ctx.codeFrom(activationCodeEdit);
    if (!validCode)
        return;
    // In "Arquivo" mode this is the file name, not what the file held.
    if (trimBlanks(signature->edit->text()).isEmpty()) {
        ctx.message(kEmptySignatureMessage);
        signature->edit->setFocus();
        return;
    }

    // Kept before the device is asked, whatever it answers.
    storeAssociation(ctx.store, softwareHouseCnpj, signatureText);

    const QByteArray code = ansi(*validCode);
    // The software house's CNPJ goes first and the taxpayer's second. Both are QString, so
    // swapping them would still compile.
    const QByteArray cnpjValue = ansi(associationCnpjValue(softwareHouseCnpj, taxpayerCnpj));
    // Like the two arrays above, this must outlive the call, which receives bare pointers into it.
    const QByteArray signatureBytes = ansi(signatureText);
    ctx.calls.run<SatFunction::AssociarAssinatura>(
            [&](auto fn, int session) {
            return fn(session, const_cast<char*>(code.constData()),
                                          const_cast<char*>(cnpjValue.constData()),
                                          const_cast<char*>(signatureBytes.constData()));
        },
        [&](const AnswerFields& fields) { ctx.message(associationMessage(fields)); });
}
