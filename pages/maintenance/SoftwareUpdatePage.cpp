#include "SoftwareUpdatePage.h"

#include "CallSequence.h"
#include "SatLibrary.h"
#include "Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SoftwareUpdatePage::SoftwareUpdatePage(const PageContext& context, QWidget* parent)
    : Page(context, QStringLiteral("TavAtualizaSW"), QStringLiteral("ATUALIZAR SOFTWARE BÁSICO"), afterActivationNotice(),
                parent)
{
    QWidget* b = body();
    auto* column = formColumn(b);
    EdtCodAtiv7 = makePasswordEdit(QStringLiteral("EdtCodAtiv7"), 0, b);
    EdtCodAtiv7->setMaximumWidth(260);
    addLabelled(column, QStringLiteral("Digite o Código de Ativação do SAT:"), EdtCodAtiv7);
    BtnAtualizarSW = makeButton(QStringLiteral("BtnAtualizarSW"), QStringLiteral("Atualizar"), b);
    BtnAtualizarSW->setDefault(true);
    column->addWidget(BtnAtualizarSW, 0, Qt::AlignLeft);
    column->addStretch(1);
    onClick(BtnAtualizarSW, [this] { BtnAtualizarSWClick(); });
}

void SoftwareUpdatePage::pageShown()
{
    TavAtualizaSWShow();
}

void SoftwareUpdatePage::TavAtualizaSWShow()
{
    EdtCodAtiv7->setFocus();
}

void SoftwareUpdatePage::open()
{
    EdtCodAtiv7->clear();
}

void SoftwareUpdatePage::BtnAtualizarSWClick()
{
    if (const std::optional<QString> codigo = ctx.codeFrom(EdtCodAtiv7)) {
        const QByteArray code = ansi(*codigo);
        // The call lasts as long as the update; the device's code and message say how it went.
        ctx.calls.run<SatFunction::AtualizarSoftwareSAT>(
            [&](auto fn, int sessao) {
                return fn(sessao, const_cast<char*>(code.constData()));
            },
            [&](const AnswerFields& campos) { ctx.calls.commonMessage(campos); });
    }
    EdtCodAtiv7->clear();
}
