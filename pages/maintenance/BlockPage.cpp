#include "BlockPage.h"

#include "CallSequence.h"
#include "DeviceRules.h"
#include "ModalInteraction.h"
#include "SatLibrary.h"
#include "Controls.h"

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
    EdtCodAtiv6 = makePasswordEdit(QStringLiteral("EdtCodAtiv6"), 0, b);
    EdtCodAtiv6->setMaximumWidth(260);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), EdtCodAtiv6);
    auto* row = new QHBoxLayout;
    BitBtn5 = makeButton(QStringLiteral("BitBtn5"), QStringLiteral("Desbloquear"), b);
    BitBtn5->setDefault(true);
    BitBloquSAT = makeButton(QStringLiteral("BitBloquSAT"), QStringLiteral("Bloquear"), b);
    BitDesatSAT = makeButton(QStringLiteral("BitDesatSAT"), QStringLiteral("Desativar"), b);
    row->addWidget(BitBtn5);
    row->addWidget(BitBloquSAT);
    row->addWidget(BitDesatSAT);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    onClick(BitBtn5, [this] { BitBtn5Click(); });
    onClick(BitBloquSAT, [this] { BitBloquSATClick(); });
    onClick(BitDesatSAT, [this] { BitDesatSATClick(); });
}

void BlockPage::pageShown()
{
    TabBloqShow();
}

void BlockPage::TabBloqShow()
{
    EdtCodAtiv6->setFocus();
}

void BlockPage::open()
{
    EdtCodAtiv6->clear();
}

void BlockPage::BitBloquSATClick()
{
    pedidoBloqueio(true);
}

void BlockPage::BitBtn5Click()
{
    pedidoBloqueio(false);
}

void BlockPage::pedidoBloqueio(bool bloquear)
{
    if (const std::optional<QString> codigo = ctx.codeFrom(EdtCodAtiv6)) {
        const QByteArray code = ansi(*codigo);
        // Both functions take the same arguments.
        const SatFunction function = bloquear ? SatFunction::BloquearSAT : SatFunction::DesbloquearSAT;
        ctx.calls.run(
            function,
            [&](const SatLibrary& lib, int sessao) {
                const TBloquearSAT fn = bloquear ? lib.BloquearSAT : lib.DesbloquearSAT;
                return fn(sessao, const_cast<char*>(code.constData()));
            },
            // The device's own code and message tell success from failure.
            [&](const AnswerFields& campos) { ctx.calls.commonMessage(campos); });
    }
    // The code is typed again for every command.
    EdtCodAtiv6->clear();
}

void BlockPage::BitDesatSATClick()
{
    // Deactivation is the block request; the device and the tax authority do the rest.
    if (ctx.ui.confirm(ctx.appTitle,
                       kAvisoDesativacao + QStringLiteral("\n\n\rClique OK para continuar."),
                       ModalInteraction::Icon::Question))
        BitBloquSATClick();
}
