/*
 * Sends block, unblock and deactivation requests to the device, all through one path. The three
 * buttons end in requestBlockChange(), which takes the activation code from the page's single
 * field, picks the library function and hands the call to ctx.calls.run(). Deactivation only adds
 * a confirmation before it follows the block path. The field is emptied when the page opens and
 * after each request.
 */
#include "pages/maintenance/BlockPage.h"

#include "widgets/CallSequence.h"
#include "device/DeviceRules.h"
#include "platform/ModalInteraction.h"
#include "satlib/SatLibrary.h"
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

BlockPage::BlockPage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TabBloq"), QStringLiteral("BLOQUEAR/DESBLOQUEAR"),
                {QString(), QStringLiteral("ATENÇÃO: "),
                 QStringLiteral("ESTAS OPÇÕES REFEREM-SE APENAS AO BLOQUEIO PELO CONTRIBUINTE. AS "),
                 QStringLiteral("MESMAS NÃO TEM  EFEITO PARA CASOS  DE BLOQUEIO PELA SEFAZ, OU "),
                 QStringLiteral("BLOQUEIO AUTONOMO OU BLOQUEIO DEVIDO A ERRO DO CÓDIGO DE "),
                 QStringLiteral("ATIVAÇÃO."), QString(), QString()},
                parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    activationCodeEdit = makePasswordEdit(QStringLiteral("EdtCodAtiv6"), 0, b);
    activationCodeEdit->setMaximumWidth(260);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), activationCodeEdit);
    auto* row = new QHBoxLayout;
    // The buttons are created in the order they stand in the row, which is also the default Tab
    // order Qt gives them.
    unblockButton = makeButton(QStringLiteral("BitBtn5"), QStringLiteral("Desbloquear"), b);
    unblockButton->setDefault(true);
    blockButton = makeButton(QStringLiteral("BitBloquSAT"), QStringLiteral("Bloquear"), b);
    deactivateButton = makeButton(QStringLiteral("BitDesatSAT"), QStringLiteral("Desativar"), b);
    row->addWidget(unblockButton);
    row->addWidget(blockButton);
    row->addWidget(deactivateButton);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    onClick(unblockButton, [this] { unblock(); });
    onClick(blockButton, [this] { block(); });
    onClick(deactivateButton, [this] { deactivate(); });
}

void BlockPage::pageShown()
{
    focusCodeEdit();
}

void BlockPage::focusCodeEdit()
{
    activationCodeEdit->setFocus();
}

void BlockPage::open()
{
    activationCodeEdit->clear();
}

void BlockPage::block()
{
    requestBlockChange(true);
}

void BlockPage::unblock()
{
    requestBlockChange(false);
}

void BlockPage::requestBlockChange(bool blocking)
{
    // Without a valid code no call is made, yet the field is still emptied below, so a refused
    // code is typed again from the start.
    if (const std::optional<QString> validCode = ctx.codeFrom(activationCodeEdit)) {
        const QByteArray code = ansi(*validCode);
        // Both functions take the same arguments.
        const SatFunction function = blocking ? SatFunction::BloquearSAT : SatFunction::DesbloquearSAT;
        // The lambdas capture locals by reference and pass a pointer into `code`, so run() has to
        // be done with them before this method returns.
        ctx.calls.run(
            function,
            [&](const SatLibrary& lib, int session) {
                // Picked from the same flag as `function`: the identifier given to run() and the
                // function really called must stay a pair.
                const TBloquearSAT fn = blocking ? lib.BloquearSAT : lib.DesbloquearSAT;
                return fn(session, const_cast<char*>(code.constData()));
            },
            // The device's own code and message tell success from failure.
            [&](const AnswerFields& fields) { ctx.calls.commonMessage(fields); });
    }
    // The code is typed again for every command.
    activationCodeEdit->clear();
}

// Declining the question makes no call and leaves the typed code in the field, since the clearing
// happens in requestBlockChange().
void BlockPage::deactivate()
{
    // Deactivation is the block request; the device and the tax authority do the rest.
    if (ctx.ui.confirm(ctx.appTitle,
                       kDeactivationWarning + QStringLiteral("\n\n\rClique OK para continuar."),
                       ModalInteraction::Icon::Question))
        block();
}
